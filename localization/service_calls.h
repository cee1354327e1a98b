#pragma once
// The remote services this subsystem reports to: crash reports of caught failures and the analytics user
// property of the language.
#include <exception>
#include <string>

#include "services/remote/remote_services_wrapper.h"

// Reports a caught, non-fatal failure with its context pairs (logged only while no wrapper is installed).
void RecordCaughtException(const std::exception& e, const ExceptionParameters& parameters);
// Sets the analytics user property "AppLanguage".
void SetAppLanguageUserProperty(const std::string& code);
