#include "window_warm_up.h"

#include <QAccessible>
#include <QWidget>

#include "main_form.h"
#include "ui/window_impl_base.h"

namespace skylet {
namespace {

// The main window's layout without its behaviour: it connects nothing and
// is never shown.
class RehearsalForm : public ui::WindowImplBase {
 public:
  std::wstring GetWindowClassName() const override { return L"SkyletRehearsal"; }
  std::wstring GetSkinFolder() override { return L"Skylet"; }
  std::wstring GetSkinFile() override { return L"main_form.xml"; }
};

}  // namespace

void RehearseMainWindow() {
  auto* form = new RehearsalForm;
  if (!form->Create(nullptr, L"", ui::kStyleOverlappedWithoutMaximizeBox, 0, true, ui::UiRect{})) return;
  form->LayoutNow();
  if (QWidget* host = form->Host()) host->grab();
  // The first window shown sets up Qt's accessibility bridge, which asks the
  // session bus (and, where there is none, tries to start one): tens of ms
  // that the real window's showing would wait for.
  QAccessible::isActive();
  // Deletes itself.
  form->Close(ui::kIdCancel);
}

}  // namespace skylet
