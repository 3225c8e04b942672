// The kept result: its column names and values copied to this side, so that
// it outlives the connection, and kept in storage that the next result
// reuses instead of handing it back to the system and faulting it in again.
#pragma once

#include <mysql.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "grown_buffer.h"

namespace sb {

class KeptResult {
 public:
  // Replaces the kept result with every row of `rows`, opened with
  // mysql_use_result on `connection`, the first row current; false, with
  // nothing kept, when the rows could not all be read (mysql_errno then
  // tells why) or there was no memory for them.
  bool Read(MYSQL_RES* rows, MYSQL* connection);
  // Forgets the kept result; its storage stays for the next one.
  void Clear();

  unsigned FieldCount() const { return static_cast<unsigned>(names_.size()); }
  size_t RowCount() const { return rowCount_; }
  // The column's name in the server's UTF-8; `index` below FieldCount().
  const std::string& FieldName(unsigned index) const { return names_[index]; }

  bool HasCurrentRow() const { return current_ < rowCount_; }
  // Makes the next row current; false past the last one (no row is then current).
  bool Next() {
    if (current_ < rowCount_) ++current_;
    return current_ < rowCount_;
  }
  // The current row's value, all its bytes; empty for SQL NULL. Only with a
  // current row and `index` below FieldCount().
  std::string_view Value(unsigned index) const {
    const size_t at = current_ * names_.size() + index;
    const size_t begin = at == 0 ? 0 : ends_[at - 1];
    return std::string_view(bytes_.data() + begin, ends_[at] - begin);
  }

 private:
  // Gives back storage far larger than the result it now holds, so that one
  // large result does not keep its memory for good.
  void TrimExcess();

  std::vector<std::string> names_;
  GrownBuffer<char> bytes_;    // every value of every row, one after the other
  GrownBuffer<size_t> ends_;   // where each value ends in bytes_, row by row
  size_t rowCount_ = 0;
  size_t current_ = 0;        // rowCount_ when no row is current
};

}  // namespace sb
