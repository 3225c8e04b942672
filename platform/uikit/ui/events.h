// Control events as callbacks: a control keeps callbacks per event type and
// runs them in the order attached until one returns false.
#pragma once

#include <functional>

#include "ui/geometry.h"

namespace ui {

class Control;

enum EventType {
  kEventNone,
  kEventMouseEnter,
  kEventMouseLeave,
  kEventMouseButtonDown,
  kEventMouseMove,
  kEventMouseButtonUp,
  kEventClick,
  kEventSelect,
};

struct EventArgs {
  EventType Type = kEventNone;
  Control* pSender = nullptr;
  CPoint ptMouse;  // window client coordinates
  int wParam = 0;  // kEventSelect: the new index
};

using EventCallback = std::function<bool(EventArgs*)>;

enum ControlStateType { kControlStateNormal, kControlStateHot, kControlStatePushed, kControlStateDisabled };

}  // namespace ui
