#include "localization/service_calls.h"

#include "services/remote/remote_services_manager.h"

void RecordCaughtException(const std::exception& e, const ExceptionParameters& parameters) {
  if (IRemoteServicesWrapper* services = RemoteServicesManager::Instance())
    services->RecordException(e, parameters);
  else
    LogRecordedException(e, &parameters);
}

// The analytics facade comes with the analytics subsystem; until it is there the property is not sent.
void SetAppLanguageUserProperty(const std::string& code) { (void)code; }
