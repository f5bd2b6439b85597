/*
 * Reports no separate certificate store and hands out empty PEM text.
 */
#include "platform/system_certificates.h"

namespace vorla::platform {

bool certificatesInSystemStore() { return false; }

std::string systemRootCertificatesPem() { return {}; }

}  // namespace vorla::platform
