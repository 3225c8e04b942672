// Paying an order: a purchase assigns new phones from the free pool, a
// renewal adds the plan's days to the chosen phones.
#pragma once

#include "service_context.h"

#include <string>

namespace cloudsim {

enum class PayResult { Paid, AlreadyPaid, Unknown };

// Marks the order paid and carries it out; new phones start streaming.
PayResult PayOrder(ServiceContext& ctx, const std::string& order_no);

}  // namespace cloudsim
