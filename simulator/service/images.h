// PNG pictures the service hands out: QR codes of its own URLs and the
// stand-in screen of a phone that has no simulated stream.
#pragma once

#include <string>

namespace cloudsim {

// Module size in pixels and quiet zone in modules of every QR picture.
constexpr int kQrScale = 6;
constexpr int kQrMargin = 4;

// A PNG of the QR code of `text`; empty when it cannot be encoded.
std::string QrPng(const std::string& text);

// A 360x640 portrait "screen" of the phone: a status bar with the time, the
// phone code and the number of the shot, on a colour of its own.
std::string PlaceholderScreenPng(const std::string& padcode, int shot);

}  // namespace cloudsim
