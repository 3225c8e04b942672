// What the accessibility bus (AT-SPI) reports about the objects inside a
// window: the application is found by the window's process id
// (_NET_WM_PID), the window's own object among its top-level objects by the
// window's caption; its children (and, with recurse, their descendants) are
// listed. libatspi is not thread-safe, so one call runs at a time.
#include <atspi/atspi.h>

#include <cmath>
#include <mutex>
#include <string>

#include "uk_windows.h"
#include "window_core.h"
#include "x11desk/connection.h"

namespace {

// A walk goes no deeper than this: a broken or hostile tree must not
// recurse without end.
constexpr int kMaxDepth = 32;
// Nor list more than this many objects.
constexpr size_t kMaxObjects = 20000;

struct WindowFacts {
  int pid = 0;
  std::string caption;
  std::string className;
};

bool ReadWindowFacts(HWND window, WindowFacts& facts) {
  x11desk::DisplayLock lock;
  if (!lock) return false;
  x11desk::ErrorTrap trap(lock.display());
  const ::Window xid = uk::XidOf(window);
  facts.pid = uk::WindowProcessId(lock.display(), xid);
  facts.caption = uk::WindowCaption(lock.display(), xid);
  facts.className = uk::WindowClassName(lock.display(), xid);
  return !trap.failed() && facts.pid > 0;
}

// Takes a string libatspi allocated.
CString Take(gchar* text) {
  CString result = text ? CString::FromUtf8(text) : CString();
  g_free(text);
  return result;
}

void Drop(GError*& error) {
  if (error) g_error_free(error);
  error = nullptr;
}

CString StateText(AtspiAccessible* object) {
  AtspiStateSet* set = atspi_accessible_get_state_set(object);
  if (!set) return {};
  GArray* states = atspi_state_set_get_states(set);
  std::string text;
  GEnumClass* names = static_cast<GEnumClass*>(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
  for (guint i = 0; states && i < states->len; ++i) {
    const GEnumValue* value = g_enum_get_value(names, g_array_index(states, AtspiStateType, i));
    if (!value) continue;
    if (!text.empty()) text += ", ";
    text += value->value_nick;
  }
  g_type_class_unref(names);
  if (states) g_array_free(states, TRUE);
  g_object_unref(set);
  return CString::FromUtf8(text);
}

CString ValueText(AtspiAccessible* object) {
  GError* error = nullptr;
  if (AtspiText* text = atspi_accessible_get_text_iface(object)) {
    CString value = Take(atspi_text_get_text(text, 0, -1, &error));
    Drop(error);
    g_object_unref(text);
    return value;
  }
  if (AtspiValue* number = atspi_accessible_get_value_iface(object)) {
    const double current = atspi_value_get_current_value(number, &error);
    const bool ok = !error && std::isfinite(current);
    Drop(error);
    g_object_unref(number);
    if (ok) return CString::FromUtf8(std::to_string(current));
  }
  return {};
}

RECT Location(AtspiAccessible* object) {
  RECT rect{};
  AtspiComponent* component = atspi_accessible_get_component_iface(object);
  if (!component) return rect;
  GError* error = nullptr;
  AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
  // A failed location reads as zeros.
  if (extents && !error) rect = {extents->x, extents->y, extents->x + extents->width, extents->y + extents->height};
  Drop(error);
  if (extents) g_free(extents);
  g_object_unref(component);
  return rect;
}

void CollectAccessibleInfo(AtspiAccessible* object, const CString& className, bool recurse, int depth,
                           std::vector<tagIAccInfo>& out) {
  GError* error = nullptr;
  const gint count = atspi_accessible_get_child_count(object, &error);
  if (error || count <= 0) {
    Drop(error);
    return;
  }
  for (gint i = 0; i < count && out.size() < kMaxObjects; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, &error);
    // Children that cannot be reached or are no accessible object are skipped.
    if (error || !child || !ATSPI_IS_ACCESSIBLE(child)) {
      Drop(error);
      if (child) g_object_unref(child);
      continue;
    }
    tagIAccInfo info;
    info.name = Take(atspi_accessible_get_name(child, &error));
    Drop(error);
    info.location = Location(child);
    info.state = StateText(child);
    info.value = ValueText(child);
    info.className = className;
    out.push_back(std::move(info));
    if (recurse && depth < kMaxDepth) CollectAccessibleInfo(child, className, recurse, depth + 1, out);
    g_object_unref(child);
  }
}

// The top-level object of the window: in the application of its process,
// the one named like the window (or the only one).
AtspiAccessible* WindowObject(const WindowFacts& facts) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (!desktop) return nullptr;
  GError* error = nullptr;
  AtspiAccessible* found = nullptr;
  const gint apps = atspi_accessible_get_child_count(desktop, &error);
  Drop(error);
  for (gint a = 0; a < apps && !found; ++a) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, a, &error);
    Drop(error);
    if (!app) continue;
    const guint pid = atspi_accessible_get_process_id(app, &error);
    const bool ours = !error && pid == guint(facts.pid);
    Drop(error);
    if (ours) {
      const gint windows = atspi_accessible_get_child_count(app, &error);
      Drop(error);
      for (gint w = 0; w < windows && !found; ++w) {
        AtspiAccessible* candidate = atspi_accessible_get_child_at_index(app, w, &error);
        Drop(error);
        if (!candidate) continue;
        gchar* name = atspi_accessible_get_name(candidate, &error);
        Drop(error);
        if ((name && facts.caption == name) || windows == 1) {
          found = candidate;
        } else {
          g_object_unref(candidate);
        }
        g_free(name);
      }
    }
    g_object_unref(app);
  }
  g_object_unref(desktop);
  return found;
}

}  // namespace

int UK_GetIAccInfo(HWND window, std::vector<tagIAccInfo>& out, int recurse) {
  out.clear();
  if (!window) return 0;
  WindowFacts facts;
  if (!ReadWindowFacts(window, facts)) return 0;
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  // 0: started now, 1: started before; anything else: no bus.
  const int started = atspi_init();
  if (started != 0 && started != 1) return 0;
  AtspiAccessible* object = WindowObject(facts);
  if (!object) return 0;
  CollectAccessibleInfo(object, CString::FromUtf8(facts.className), recurse != 0, 1, out);
  g_object_unref(object);
  return 1;
}
