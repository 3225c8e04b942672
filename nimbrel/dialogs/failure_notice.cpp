/*
 * Turns a failed request into what the user is told: FailureText picks the words, TellFailure
 * shows them through the caller's prompt over a window, and ShowListFailure also writes them into
 * a list in place of its rows. A notice for a window that is not yet visible is posted to the
 * event loop instead of shown at once. An ended session passes through the once-per-session claim,
 * then closes the owned dialogs stacked above the main window.
 */
#include "failure_notice.h"

#include <duilib/UIlib.h>

#include "modal_dialogs.h"
#include "service/service_session.h"
#include "uicore/dispatch.h"
#include "uicore/window.h"

namespace {

// `window` and every window it is owned by that has an owner itself: the
// dialogs stacked over the main window, which stays.
void CloseDialogsFrom(HWND window) {
  uicore::Window* dialog = uicore::WindowFromHandle(window);
  if (dialog) dialog->Close(DuiLib::IDCANCEL);
  // With picker owned by dialog owned by main, picker closes, then dialog; main has no owner, so
  // the walk stops there and main stays.
  for (HWND owner = dialog ? dialog->ParentHWND() : nullptr; owner;) {
    uicore::Window* below = uicore::WindowFromHandle(owner);
    if (!below || !below->ParentHWND()) return;
    below->Close(DuiLib::IDCANCEL);
    owner = below->ParentHWND();
  }
}

void EndSession(HWND window, const PromptFunction& prompt) {
  // The notice comes before the closing, so it still has the window to stand over.
  TellSessionEnded(window, prompt);
  CloseDialogsFrom(window);
}

}  // namespace

CString FailureText(const RequestOutcome& outcome, const CString& actionFailed) {
  switch (outcome.failure) {
    case RequestFailure::kNone: return CString();
    case RequestFailure::kRefused: return outcome.message.IsEmpty() ? actionFailed : outcome.message;
    case RequestFailure::kNoAnswer: return kNetworkFailureText;
    case RequestFailure::kBadAnswer: return actionFailed;
    case RequestFailure::kSessionEnded: return kSessionEndedText;
  }
  return actionFailed;
}

void TellSessionEnded(HWND window, const PromptFunction& prompt) {
  // The claim is taken first, so a missing prompt still uses up the session's one notice.
  if (ClaimSessionEndNotice() && prompt) prompt(window, kPromptOk, kSessionEndedText);
}

bool TellFailure(HWND window, const PromptFunction& prompt, const RequestOutcome& outcome,
                 const CString& actionFailed) {
  if (outcome.ok()) return false;
  // Captured by value, since the posted task may run after the caller's outcome and texts are
  // gone.
  const auto tell = [window, prompt, outcome, actionFailed] {
    if (outcome.failure == RequestFailure::kSessionEnded) EndSession(window, prompt);
    else if (prompt) prompt(window, kPromptOk, FailureText(outcome, actionFailed));
  };
  // A window still being built is shown in the same turn: the notice waits
  // for the loop, so it has a window to stand over.
  if (DuiLib::IsWindowVisible(window)) {
    tell();
  } else {
    uicore::PostTask([window, tell] {
      // The window may be destroyed before the loop runs; then nothing is told.
      if (uicore::WindowFromHandle(window)) tell();
    });
  }
  return outcome.failure == RequestFailure::kSessionEnded;
}

void ShowListFailure(DuiLib::CContainerUI* list, HWND window, const PromptFunction& prompt,
                     const RequestOutcome& outcome, const CString& fetchFailed) {
  if (list) {
    list->RemoveAll();
    auto* line = new DuiLib::CLabelUI;
    line->ApplyAttributeList(u"name=\"Lbl_ListFailure\" font=\"1014\" height=\"60\" align=\"center\" "
                             u"textcolor=\"#FF909090\"");
    line->SetText(FailureText(outcome, fetchFailed));
    list->Add(line);
  }
  if (outcome.failure == RequestFailure::kSessionEnded) TellFailure(window, prompt, outcome, CString());
}
