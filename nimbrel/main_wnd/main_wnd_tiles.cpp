// The tile area: the checked phones of the current page as preview tiles
// with their names below, and the previews the refresh workers bring.
#include "main_wnd.h"

#include "workers/preview_files.h"

using namespace DuiLib;

void CMainWnd::SetPreviewImage(CButtonUI* tile, const CString& previewPath) {
  if (previewPath.IsEmpty()) return;
  // The preview worker writes the turned copy: this thread decodes nothing
  // but the picture it shows.
  const CString path = IsLandscape() ? LandscapePathOf(previewPath) : previewPath;
  if (path.IsEmpty()) return;
  // The worker rewrites the file under the same name: read it afresh.
  m_PaintManager.RemoveImage(path);
  tile->SetBkImage(path);
}

void CMainWnd::RebuildTiles() {
  if (!m_phoneView) return;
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
  const CString cacheDir = PreviewCacheDir();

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
    SetPreviewImage(tile, PreviewFilePath(cacheDir, checked[i]->padcode));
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
}

void CMainWnd::OnPreviewResult(const CString& path) {
  if (path.IsEmpty() || !IsWindowVisible(GetHWND())) return;
  for (size_t i = 0; i < m_pagePhones.size(); ++i) {
    if (!IsPreviewOf(path, m_pagePhones[i].padcode)) continue;
    SetPreviewImage(m_tileButtons[i], path);
    m_PaintManager.Invalidate();
    return;
  }
}
