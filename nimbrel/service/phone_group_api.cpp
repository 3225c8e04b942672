/*
 * Sends the requests that arrange groups and phones. Each builds a JSON body with JsonBody and
 * posts it through PostAction, except deletion, which escapes the id into the query and uses
 * GetAction. Each call gives kMsgSuccess as the text that marks success.
 */
#include "phone_group_api.h"

#include "json_body.h"
#include "service_fragments.h"
#include "service_transport.h"

RequestOutcome ApiAddPhoneGroup(CString name) {
  return PostAction(u"api/Index/addPhoneGroup", JsonBody({{u"name", name}}), kMsgSuccess);
}

RequestOutcome ApiDelPhoneGroup(CString groupId) {
  // Deletion carries the id in the query string rather than in a body.
  return GetAction(u"api/Index/delPhoneGroup?id=" + QueryEscape(groupId), kMsgSuccess);
}

RequestOutcome ApiUpdatePhoneGroup(CString groupId, CString name) {
  return PostAction(u"api/Index/updatePhoneGroup", JsonBody({{u"id", groupId}, {u"name", name}}), kMsgSuccess);
}

RequestOutcome ApiRenamePhone(CString phoneId, CString name) {
  return PostAction(u"api/Index/renamePhone", JsonBody({{u"id", phoneId}, {u"name", name}}), kMsgSuccess);
}

RequestOutcome ApiMovePhonesToGroup(CString phoneIds, CString groupId) {
  return PostAction(u"api/Index/mvPhonesToGroup", JsonBody({{u"ids", phoneIds}, {u"group_id", groupId}}),
                    kMsgSuccess);
}
