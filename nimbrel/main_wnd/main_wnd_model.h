// What the main window computes from the account's records, apart from any
// control: tile sizes, the labels of a phone row, paging, search and sort,
// preview file names and routing, the in-step list and the menu commands.
// Everything here is plain data in, plain data out, so the window code only
// moves results into controls.
#pragma once

#include <cstdint>
#include <vector>

#include "base/cstring.h"
#include "service/service_records.h"

namespace mainwnd {

struct TileSize {
  int width = 0;
  int height = 0;
};

// View-mode combo item (0 large, 1 medium, 2 small; anything else large) and
// screen mode.
TileSize TileSizeFor(int viewModeItem, bool portrait);

// Text of a phone's authorization badge, seen from the account `accountId`.
CString BadgeText(const tagPhoneInfo& phone, const CString& accountId);
// The plan name of the phone's order, or "VIP" when order or plan is unknown.
CString LevelText(const tagPhoneInfo& phone, const std::vector<OrderInfo>& orders,
                  const std::vector<ComboInfo>& combos);
CString OnlineText(const tagPhoneInfo& phone);
// Remaining whole days followed by "天"; a value that is no number counts 0.
CString DaysText(const tagPhoneInfo& phone);
// Remaining hours read as a decimal integer (leading sign and digits; no
// digits gives 0, values beyond int saturate).
int RemainHours(const CString& text);
// Phones with less than 24 hours left.
int DueCount(const std::vector<tagPhoneInfo>& phones);
// Shared with this account by another one: cannot be renewed here.
bool IsSharedWithAccount(const tagPhoneInfo& phone, const CString& accountId);

// Outer window size W x H; 330 and 170 pixels are not tile area, tiles are
// 20 apart across and 30 apart down (the row of names).
int TileColumns(int windowWidth, const TileSize& tile);
int TileRows(int windowHeight, const TileSize& tile);
// 0 when no tile fits.
int TilesPerPage(int windowWidth, int windowHeight, const TileSize& tile);
// At least 1; 1 when nothing is checked, the window is hidden or no tile fits.
int PageCount(int checkedCount, bool visible, int windowWidth, int windowHeight, const TileSize& tile);
// Leading decimal digits of a page field; 0 without digits or out of range.
int ParsePageNumber(const CString& text);

enum class SortKey { Name, Level, State, RemainHours, None };
// Phones whose name contains `search` (case-sensitive; empty matches all),
// stably sorted by the key (ordinal text order; remaining hours as a number,
// where a text that is no finite number counts 0), reversed when descending.
std::vector<tagPhoneInfo> FilterAndSort(const std::vector<tagPhoneInfo>& all, const CString& search, SortKey key,
                                        bool descending);
// The same as indices into `all`.
std::vector<uint32_t> FilterAndSortOrder(const std::vector<tagPhoneInfo>& all, const CString& search, SortKey key,
                                         bool descending);

// Ids of the phones a viewer opens: the phone itself first, then, when in
// step, every other checked phone in tree order.
std::vector<CString> ViewerPhoneIds(const tagPhoneInfo& opened, const std::vector<tagPhoneInfo>& checked,
                                    bool inStep);

// Phone names for a question or a result: joined with "、", the first five
// of a longer list followed by "等N台".
CString JoinedNames(const std::vector<CString>& names);
std::vector<CString> NamesOf(const std::vector<tagPhoneInfo>& phones);

enum class MenuCommand {
  None,
  PersonalCenter,
  PurchaseHistory,
  Logout,
  DeletePhoneGroup,
  ChangePhoneGroup,
  PhoneControl,
  PhoneCopyNo,
  PhoneRename,
  PhoneDeviceInit,
  PhoneUpdate,
  PhoneRestart,
  PhoneFactoryReset,
  PhoneRenew,
  PhoneChangeGroup,
  PhoneUploadFile,
};
// The command an item name selects: listed names ignoring case, then the
// two prefixes with case.
MenuCommand MenuCommandFor(const CString& itemName);

}  // namespace mainwnd
