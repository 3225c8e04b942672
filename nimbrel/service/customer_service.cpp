/*
 * Formats the customer-service message around a chat group, or gives a fallback text when the
 * group is empty.
 */
#include "customer_service.h"

#include "deployment_settings.h"

CString CustomerServiceText(const CString& group) {
  if (group.IsEmpty()) return u"暂未设置客服群，请联系您的服务提供方。";
  return u"请加入曜川qq群：" + group + u"，谢谢！";
}

CString CustomerServiceText() { return CustomerServiceText(LoadDeploymentSettings().customerGroup); }
