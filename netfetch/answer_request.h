// One POST or GET whose whole answer (status line, headers, body) comes
// back as text, held to a size limit.
#pragma once

#include <cstddef>
#include <vector>

#include "base/cstring.h"

namespace netfetch {

enum class Method { Get, Post };

// What the response text holds: the whole answer (status lines, header
// lines, body), or the final response's body alone.
enum class AnswerParts { kWhole, kBody };

// As NF_CURL_SendRequest and NF_CURL_GetRequest describe, with the answer
// held to `maxAnswerBytes`: one declaring a longer body is refused before
// any of it is read, one without a length as soon as it grows past it.
// `status`, when given, receives the final response's status (0 when none
// came).
int RequestAnswer(Method method, const CString& url, const CString* body, CString& response,
                  const std::vector<CString>& headers, size_t maxAnswerBytes,
                  AnswerParts parts = AnswerParts::kWhole, long* status = nullptr);

}  // namespace netfetch
