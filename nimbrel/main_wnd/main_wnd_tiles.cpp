// The tile area: the checked phones of the current page as preview tiles
// with their names below, and the previews the refresh workers bring, made
// for the tiles' size off this thread: a tile only swaps a ready picture.
#include "main_wnd.h"

#include <algorithm>
#include <unordered_map>

#include "workers/preview_files.h"

using namespace DuiLib;

namespace {

// The key of the picture `tile` shows when it was made for `size`, else 0.
int64_t ShownPictureKey(const CButtonUI* tile, QSize size) {
  const QImage picture = tile->GetBkPicture();
  return !picture.isNull() && picture.size() == size ? picture.cacheKey() : 0;
}

}  // namespace

void CMainWnd::RebuildTiles() {
  if (!m_phoneView) return;
  // The new tiles of the same phones keep their pictures while the size holds.
  const QSize tileSize(m_tileWidth, m_tileHeight);
  std::unordered_map<std::u16string, QImage> pictures;
  for (size_t i = 0; i < m_tileButtons.size(); ++i)
    if (ShownPictureKey(m_tileButtons[i], tileSize)) pictures.emplace(m_pagePhones[i].padcode.str(), m_tileButtons[i]->GetBkPicture());
  m_phoneView->RemoveAll();
  m_tileButtons.clear();
  m_pagePhones.clear();

  const std::vector<const tagPhoneInfo*> checked = Checked();
  RECT rc{};
  GetWindowRect(GetHWND(), &rc);
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  const int perPage = mainwnd::TilesPerPage(width, height, TileSize());
  const size_t first = static_cast<size_t>(std::max(0, perPage) * (m_currentPage - 1));

  // A name may use the gap on either side of its tile: the names are
  // kTileGap wider than the tiles and sit edge to edge, and the tiles start
  // half a gap in, so each name stays centred under its tile. The tile
  // area's left padding is half a gap narrower to match, so the tiles keep
  // their place.
  constexpr int kTileGap = 20;
  auto newImageRow = [this] {
    auto* row = new CHorizontalLayoutUI;
    row->SetFixedHeight(m_tileHeight);
    row->SetAttribute(u"childpadding", CString(std::to_string(kTileGap)));
    row->SetAttribute(u"inset", CString(std::to_string(kTileGap / 2) + ",0,0,0"));
    return row;
  };
  // Paging counts 30 pixels per row of names; a taller row would push the
  // last rows of a tall page under the paging bar.
  auto newNameRow = [] {
    auto* row = new CHorizontalLayoutUI;
    row->SetFixedHeight(30);
    return row;
  };
  CHorizontalLayoutUI* imageRow = newImageRow();
  CHorizontalLayoutUI* nameRow = newNameRow();
  int used = 0;
  for (size_t i = first; i < checked.size() && static_cast<int>(m_tileButtons.size()) < perPage; ++i) {
    if (width - 330 < m_tileWidth + used + kTileGap) {
      m_phoneView->Add(imageRow);
      m_phoneView->Add(nameRow);
      imageRow = newImageRow();
      nameRow = newNameRow();
      used = 0;
    }
    auto* tile = new CButtonUI;
    tile->SetFixedWidth(m_tileWidth);
    tile->SetFixedHeight(m_tileHeight);
    tile->SetAttribute(u"bkcolor", u"#FFededed");
    tile->SetAttribute(u"cursor", u"hand");
    tile->SetToolTip(u"点击控制云手机");
    if (auto kept = pictures.find(checked[i]->padcode.str()); kept != pictures.end()) tile->SetBkPicture(kept->second);
    imageRow->Add(tile);
    m_tileButtons.push_back(tile);
    m_pagePhones.push_back(*checked[i]);

    auto* name = new CLabelUI;
    name->SetFixedWidth(m_tileWidth + kTileGap);
    name->SetFixedHeight(30);
    name->SetAttribute(u"font", u"1012");
    name->SetAttribute(u"align", u"center");
    name->SetAttribute(u"valign", u"top");
    // A name wider still shows its start, and the whole of it on hover.
    name->SetAttribute(u"endellipsis", u"true");
    name->SetToolTip(checked[i]->name);
    name->SetText(checked[i]->name);
    nameRow->Add(name);
    used += m_tileWidth + kTileGap;
  }
  m_phoneView->Add(imageRow);
  m_phoneView->Add(nameRow);
  ShowStartingViewers();
  // New tiles ask for their previews now rather than at the next tick.
  if (std::any_of(m_tileButtons.begin(), m_tileButtons.end(),
                  [&](const CButtonUI* tile) { return ShownPictureKey(tile, tileSize) == 0; }))
    StartPreviewRefresh();
}

void CMainWnd::StartPreviewRefresh() {
  if (!IsWindowVisible(GetHWND()) || !m_calls.startPreviewRefresh) return;
  PreviewPage page;
  page.phones = m_pagePhones;
  page.tileWidth = m_tileWidth;
  page.tileHeight = m_tileHeight;
  page.landscape = IsLandscape();
  for (const CButtonUI* tile : m_tileButtons) page.shown.push_back(ShownPictureKey(tile, QSize(m_tileWidth, m_tileHeight)));
  m_calls.startPreviewRefresh(GetHWND(), kPreviewResultMessage, std::move(page));
}

void CMainWnd::OnPreviewResult(const CString& path, const QImage* picture) {
  // A failed or refused preview (an empty text) leaves its tile as it was.
  if (path.IsEmpty() || !picture || !IsWindowVisible(GetHWND())) return;
  for (size_t i = 0; i < m_pagePhones.size(); ++i) {
    if (!IsPreviewOf(path, m_pagePhones[i].padcode)) continue;
    // One made for tiles of another size (the mode changed meanwhile) is
    // dropped: the tile asks again at the next refresh.
    if (picture->size() == QSize(m_tileWidth, m_tileHeight)) m_tileButtons[i]->SetBkPicture(*picture);
    return;
  }
}
