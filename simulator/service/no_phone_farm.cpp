// Built when the simulated phones are not part of the build.
#include "phone_backend.h"

namespace cloudsim {

std::unique_ptr<PhoneBackend> MakePhoneBackend(const std::string&) { return MakePlaceholderPhones(); }

}  // namespace cloudsim
