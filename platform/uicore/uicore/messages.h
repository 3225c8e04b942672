// Window message numbers, system commands and key codes with the values of
// the platform the windows were written for, so message handlers keep them.
#pragma once

#include <base/wintypes.h>

namespace uicore {

constexpr UINT kWmCreate = 0x0001;
constexpr UINT kWmDestroy = 0x0002;
constexpr UINT kWmSize = 0x0005;
constexpr UINT kWmSetFocus = 0x0007;
constexpr UINT kWmKillFocus = 0x0008;
constexpr UINT kWmClose = 0x0010;
constexpr UINT kWmNcLButtonDblClk = 0x00A3;
constexpr UINT kWmKeyDown = 0x0100;
constexpr UINT kWmChar = 0x0102;
constexpr UINT kWmSysCommand = 0x0112;
constexpr UINT kWmTimer = 0x0113;
constexpr UINT kWmLButtonDblClk = 0x0203;
constexpr UINT kWmUser = 0x0400;

constexpr WPARAM kScMinimize = 0xF020;
constexpr WPARAM kScMaximize = 0xF030;
constexpr WPARAM kScClose = 0xF060;
constexpr WPARAM kScRestore = 0xF120;

constexpr WPARAM kSizeRestored = 0;
constexpr WPARAM kSizeMinimized = 1;
constexpr WPARAM kSizeMaximized = 2;

constexpr int kVkReturn = 0x0D;
constexpr int kVkEscape = 0x1B;

// Modal and message-box results.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

}  // namespace uicore
