// Points the client's service calls at an in-process cloudsim, with the
// headers every request carries.
#pragma once

#include "cloudsim_harness.h"
#include "service/deployment_settings.h"
#include "service/service_session.h"

inline void PointClientAt(const cloudsim::testing::LocalCloudSim& sim) {
  DeploymentSettings settings;
  settings.serviceBaseUrl = CString::FromUtf8(sim.base_url());
  settings.accessToken = CString::FromUtf8(sim.access_token());
  ConfigureService(settings);
  InitRequestHeaders();
}
