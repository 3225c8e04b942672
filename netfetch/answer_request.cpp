// Runs on the caller's thread.
#include "answer_request.h"

#include <algorithm>
#include <string>

#include "base/large_buffer.h"
#include "base/textconv.h"
#include "curl_session.h"
#include "curl_trace.h"
#include "header_lines.h"
#include "transfer_failure.h"

namespace netfetch {
namespace {

constexpr long kRequestSeconds = 3;

// The answer is turned into text as it arrives, so a list answer of tens
// of megabytes is not held a second time as bytes.
struct AnswerBuffer {
  CURL* handle = nullptr;
  size_t maxBytes = 0;
  size_t received = 0;
  std::u16string text;
  std::string cut;     // the start of a character that the last piece cut short
  bool sized = false;  // room made for the declared body
  bool tooLarge = false;
};

// Once the declared length is known, room for all of it is made at once:
// the text would otherwise be copied as it grows.
void MakeRoomForDeclaredBody(AnswerBuffer& buffer) {
  curl_off_t declared = -1;
  if (curl_easy_getinfo(buffer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) != CURLE_OK ||
      declared <= 0)
    return;
  buffer.sized = true;
  // A byte never makes more than one UTF-16 unit.
  const size_t wanted = buffer.received + static_cast<size_t>(declared) + 1024;
  buffer.text.reserve(std::min(wanted, buffer.maxBytes));
  yc::PreferLargePages(buffer.text.data(), buffer.text.capacity() * sizeof(char16_t));
}

void AppendPiece(AnswerBuffer& buffer, std::string_view piece) {
  std::string joined;
  if (!buffer.cut.empty()) {
    joined = buffer.cut;
    joined += piece;
    piece = joined;
  }
  const size_t complete = yc::Utf8CompletePrefix(piece);
  yc::AppendFromUtf8(piece.substr(0, complete), buffer.text);
  buffer.cut.assign(piece.substr(complete));
}

// Returning less than was handed over stops the transfer.
size_t AppendToBuffer(char* data, size_t size, size_t count, void* context) {
  auto* buffer = static_cast<AnswerBuffer*>(context);
  const size_t bytes = size * count;
  if (bytes > buffer->maxBytes - buffer->received) {
    buffer->tooLarge = true;
    return 0;
  }
  try {
    if (!buffer->sized) MakeRoomForDeclaredBody(*buffer);
    AppendPiece(*buffer, std::string_view(data, bytes));
    buffer->received += bytes;
    return bytes;
  } catch (...) {
    return 0;  // out of memory
  }
}

}  // namespace

int RequestAnswer(Method method, const CString& url, const CString* body, CString& response,
                  const std::vector<CString>& headers, size_t maxAnswerBytes, AnswerParts parts, long* status) {
  response.Empty();
  if (status) *status = 0;
  EasyHandle handle = NewEasyHandle();
  if (!handle) return 0;
  std::optional<HeaderList> list = BuildHeaderList(headers);
  if (!list) return 0;
  const std::string utf8Url = ToUtf8OrEmpty(url);
  const std::string utf8Body = body ? ToUtf8OrEmpty(*body) : std::string();
  AnswerBuffer received;
  received.handle = handle.get();
  received.maxBytes = maxAnswerBytes;

  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list->get());
  if (method == Method::Post) curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_URL, utf8Url.c_str());
  if (method == Method::Post) curl_easy_setopt(h, CURLOPT_POSTFIELDS, utf8Body.c_str());
  ApplyVerboseTrace(h, "NETFETCH_VERBOSE");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendToBuffer);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_HEADER, parts == AnswerParts::kWhole ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kRequestSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kRequestSeconds);  // the whole exchange, not only silence
  // A declared length above the limit ends the transfer before its body.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxAnswerBytes));
  const CURLcode result = curl_easy_perform(h);
  if (status) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, status);
  LogIfTransferFailed(h, result, "netfetch: request", utf8Url);
  handle.reset();
  list->reset();

  if (received.tooLarge || result == CURLE_FILESIZE_EXCEEDED) return 0;
  // What the last piece cut short stays as it came: malformed.
  yc::AppendFromUtf8(received.cut, received.text);
  response = CString(std::move(received.text));
  return result == CURLE_OK ? 1 : 0;
}

}  // namespace netfetch
