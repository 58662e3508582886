// Printer enumeration over the print backend.
#include "print/device.h"

namespace tabloom::print {

// Turns the destinations a backend lists into devices that keep the whole destination beside its
// name, so a job can later be created from the device alone. A failed listing becomes one error
// with the backend's text as cause.
PrinterDevice PrinterDevice::from(const platform::PrinterDestination& d) {
  PrinterDevice device;
  device.name = d.name;
  device.destination = d;
  return device;
}

core::Outcome<std::vector<PrinterDevice>, PrintFailure> PrinterDevice::enumerate(platform::PrintBackend& backend) {
  core::Result<std::vector<platform::PrinterDestination>> listed = backend.enumerate();
  if (!listed.ok()) {
    return PrintFailure::make("PrinterDeviceError", "Failed to enum printer device", {listed.error()});
  }
  std::vector<PrinterDevice> devices;
  devices.reserve(listed->size());
  for (const platform::PrinterDestination& d : *listed) devices.push_back(from(d));
  return devices;
}

}  // namespace tabloom::print
