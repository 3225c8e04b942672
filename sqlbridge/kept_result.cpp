/*
 * Fills KeptResult from a row-by-row MySQL result. Column names go into a vector, every value's
 * bytes into one buffer, and each value's end offset into another, so value n of row r sits at
 * index r*fields+n. Clear keeps capacity; TrimExcess gives memory back only when it is over 1 MiB
 * and more than four times what is used.
 */
#include "kept_result.h"

#include <new>

namespace sb {

namespace {

// Storage below this is never worth giving back.
constexpr size_t kTrimmedAbove = size_t(1) << 20;

template <typename Storage>
void ShrinkIfFarLarger(Storage& storage) {
  const size_t held = storage.capacity() * sizeof(storage[0]);
  // E.g. 8 MiB held for 1 MiB used is shrunk; 800 KiB held is never touched.
  if (held > kTrimmedAbove && storage.capacity() / 4 > storage.size()) storage.shrink_to_fit();
}

}  // namespace

bool KeptResult::Read(MYSQL_RES* rows, MYSQL* connection) {
  Clear();
  try {
    const unsigned fields = mysql_num_fields(rows);
    for (unsigned i = 0; i < fields; ++i) {
      const MYSQL_FIELD* field = mysql_fetch_field_direct(rows, i);
      names_.emplace_back(field->name, field->name_length);
    }
    while (MYSQL_ROW row = mysql_fetch_row(rows)) {
      const unsigned long* lengths = mysql_fetch_lengths(rows);
      for (unsigned i = 0; i < fields; ++i) {
        if (row[i]) bytes_.append(row[i], lengths[i]);
        // A NULL value appends no bytes but still an end, so it reads as empty.
        ends_.push_back(bytes_.size());
      }
      ++rowCount_;
    }
  } catch (const std::bad_alloc&) {
    // Storage may have grown before the throw, so it is trimmed as well.
    Clear();
    TrimExcess();
    return false;
  }
  // Reading row by row, a failure on the way ends the rows like their end.
  if (mysql_errno(connection) != 0) {
    Clear();
    return false;
  }
  TrimExcess();
  return true;
}

void KeptResult::Clear() {
  names_.clear();
  bytes_.clear();
  ends_.clear();
  rowCount_ = 0;
  current_ = 0;
}

void KeptResult::TrimExcess() {
  ShrinkIfFarLarger(bytes_);
  ShrinkIfFarLarger(ends_);
}

}  // namespace sb
