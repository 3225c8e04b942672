#include "preview_update.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "preview_download.h"
#include "preview_picture.h"

namespace {

// What is known of a preview file: the tag and digest of the picture that
// last arrived for it, whether that picture was refused, and the picture
// last made from it for a tile (by QImage::cacheKey).
struct PreviewMemo {
  bool known = false;
  std::string tag;
  uint64_t digest = 0;
  bool refused = false;
  int64_t madeKey = 0;
};

// The running updates and the memos, by file path.
class PreviewBook {
 public:
  bool Begin(const CString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_.insert(path.str()).second;
  }
  void End(const CString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(path.str());
  }
  PreviewMemo Memo(const CString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = memos_.find(path.str());
    return it == memos_.end() ? PreviewMemo{} : it->second;
  }
  void Keep(const CString& path, const PreviewMemo& memo) {
    std::lock_guard<std::mutex> lock(mutex_);
    memos_[path.str()] = memo;
  }

 private:
  std::mutex mutex_;
  std::set<std::u16string> running_;
  std::map<std::u16string, PreviewMemo> memos_;
};

PreviewBook& Book() {
  static auto* book = new PreviewBook;  // never destroyed: workers may run at exit
  return *book;
}

bool FileExists(const CString& path) { return access(path.ToUtf8().c_str(), F_OK) == 0; }

PreviewUpdate Refused(const CString& path, PreviewMemo& memo, bool again) {
  unlink(path.ToUtf8().c_str());
  memo.refused = true;
  memo.madeKey = 0;
  return PreviewUpdate{!again, CString(), QImage()};
}

PreviewUpdate Judge(const CString& url, const CString& path, const PreviewTile& tile, PreviewMemo& memo) {
  // A tag is named only while what it stands for is at hand: the file, or
  // the knowledge that it was refused.
  const bool namesTag = memo.known && (memo.refused || FileExists(path));
  const PreviewTransfer transfer = TransferPreview(url, path, namesTag ? memo.tag : std::string());
  bool unchanged = false;
  switch (transfer.outcome) {
    case PreviewTransfer::Outcome::Failed:
      return PreviewUpdate{true, CString(), QImage()};
    case PreviewTransfer::Outcome::TooLarge: {
      const bool again = memo.known && memo.refused && memo.tag == transfer.tag;
      memo = PreviewMemo{true, transfer.tag, 0, true, 0};
      return Refused(path, memo, again);
    }
    case PreviewTransfer::Outcome::NotModified:
      unchanged = true;
      break;
    case PreviewTransfer::Outcome::Arrived:
      unchanged = memo.known && memo.digest == transfer.digest;
      if (!unchanged) memo = PreviewMemo{true, transfer.tag, transfer.digest, false, 0};
      memo.tag = transfer.tag;
      break;
  }
  if (unchanged && memo.refused) return Refused(path, memo, true);
  if (unchanged && memo.madeKey != 0 && memo.madeKey == tile.shownKey) return PreviewUpdate{};
  QImage picture = MakeTilePicture(path.ToUtf8(), tile.size, tile.landscape);
  if (picture.isNull() && !FileExists(path)) {
    memo = PreviewMemo{};  // gone from the cache: fetched afresh next time
    return PreviewUpdate{true, CString(), QImage()};
  }
  if (picture.isNull()) return Refused(path, memo, false);
  memo.madeKey = picture.cacheKey();
  return PreviewUpdate{true, path, std::move(picture)};
}

}  // namespace

bool BeginPreviewUpdate(const CString& path) { return Book().Begin(path); }

void EndPreviewUpdate(const CString& path) { Book().End(path); }

PreviewUpdate UpdatePreview(const CString& url, const CString& path, const PreviewTile& tile) {
  try {
    PreviewMemo memo = Book().Memo(path);
    PreviewUpdate update = Judge(url, path, tile, memo);
    Book().Keep(path, memo);
    return update;
  } catch (const std::exception&) {  // no memory left: a failed download, tried again next time
    return PreviewUpdate{true, CString(), QImage()};
  }
}
