// CDeviceInitializeWnd ("一键新机"): gives the ticked phones one new device
// identity, picked at random from the service's device types or chosen by
// brand and model; the check boxes say which identity values change.
// Closing gives 2.
#pragma once

#include <vector>

#include "duilib/UIlib.h"
#include "modal_dialogs.h"
#include "prompt_function.h"
#include "service/service_records.h"

class CDeviceInitializeWnd : public DuiLib::WindowImplBase {
 public:
  explicit CDeviceInitializeWnd(std::vector<tagPhoneInfo> phones, PromptFunction prompt = ShowPrompt);

  DUI_DECLARE_MESSAGE_MAP()

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"DeviceInitializeWnd"; }
  DuiLib::CDuiString GetSkinFile() override { return u"XML_DEVICE_INITIALIZE_WND"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  // Enter presses "确认修改".
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  void OnBrandChosen();
  void ResetToRandom();
  void MakeNewIdentity();

  std::vector<tagPhoneInfo> m_phones;
  PromptFunction m_prompt;
  std::vector<DeviceModelInfo> m_deviceTypes;
  std::vector<DeviceModelInfo> m_brandModels;

  DuiLib::COptionUI* m_pChkIMEI = nullptr;
  DuiLib::COptionUI* m_pChkAndroidID = nullptr;
  DuiLib::COptionUI* m_pChkWifiMac = nullptr;
  DuiLib::COptionUI* m_pChkSerialNo = nullptr;
  DuiLib::COptionUI* m_pChkModelRand = nullptr;
  DuiLib::CComboUI* m_pCmbBrand = nullptr;
  DuiLib::CComboUI* m_pCmbModel = nullptr;
};

void ShowDeviceInitializeWnd(HWND parent, std::vector<tagPhoneInfo> phones);

namespace devinit {

// Which identity values change: a ticked box sends its value, an unticked
// one leaves it out so that the phone keeps its own.
struct ChangedFields {
  bool imei = false;
  bool androidId = false;
  bool wifiMac = false;
  bool serialNo = false;
};

// Each brand once, in the order of its first device type.
std::vector<CString> BrandsInOrder(const std::vector<DeviceModelInfo>& types);

// The records to send: `identity` with only the changed values (model, brand
// and manufacturer always), once per phone with its padCode.
std::vector<DeviceModelInfo> NewPadRecords(DeviceModelInfo identity, const ChangedFields& changed,
                                           const std::vector<tagPhoneInfo>& phones);

}  // namespace devinit
