// Text on its way to the server.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/cstring.h"

namespace sb {

// The UTF-8 bytes of a connection parameter; false when it holds a NUL or is
// not valid UTF-16.
bool ToServerText(const CString& text, std::string& out);
// The same for a statement, with every backslash doubled.
bool ToStatementText(const CString& statement, std::string& out);
// The length ToStatementText gives, counted in one pass without converting;
// nullopt when it would refuse the statement.
std::optional<size_t> StatementTextSize(std::u16string_view statement);

}  // namespace sb
