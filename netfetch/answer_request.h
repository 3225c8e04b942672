// One POST or GET whose whole answer (status line, headers, body) comes
// back as text, held to a size limit.
#pragma once

#include <cstddef>
#include <vector>

#include "base/cstring.h"

namespace netfetch {

enum class Method { Get, Post };

// As NF_CURL_SendRequest and NF_CURL_GetRequest describe, with the answer
// held to `maxAnswerBytes`: one declaring a longer body is refused before
// any of it is read, one without a length as soon as it grows past it.
int RequestAnswer(Method method, const CString& url, const CString* body, CString& response,
                  const std::vector<CString>& headers, size_t maxAnswerBytes);

}  // namespace netfetch
