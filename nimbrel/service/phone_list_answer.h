// The phones of a listPhones answer. Lists of 100,000 phones are read with
// simdjson; jsoncpp stays the reference that defines every value: the fast
// reader gives the very same records and result, and leaves an answer it
// cannot read exactly as jsoncpp would (comments, trailing text, -0 and the
// like) to the jsoncpp reader.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "service_records.h"

// jsoncpp: 1 with every element of data.list read, else 0 and no records.
// `total` is data.total when it is an integer that is not negative.
BOOL ReadPhonesAnswer(const CString& answer, std::vector<tagPhoneInfo>& phones, std::optional<size_t>& total);
// simdjson: as ReadPhonesAnswer, or nullopt (and no records) when the
// answer needs jsoncpp to be read exactly. To keep a large list in memory
// once, the answer is emptied once it is decided; with nullopt it holds
// what jsoncpp reads alike (the JSON from {"code" on).
std::optional<BOOL> ReadPhonesAnswerFast(CString& answer, std::vector<tagPhoneInfo>& phones,
                                         std::optional<size_t>& total);
