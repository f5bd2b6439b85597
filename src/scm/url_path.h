#pragma once
// Names that go into the path of a tracker or git-host URL.
#include <string>

namespace vorla::scm {

// One path segment: every byte but A-Z a-z 0-9 - . _ ~ percent-encoded ("/"
// included), and the dot segments "." and ".." encoded too, so the transport
// cannot fold them away and a name never reaches another resource.
std::string pathSegment(const std::string& name);

}  // namespace vorla::scm
