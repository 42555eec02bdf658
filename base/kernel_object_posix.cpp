// Kernel objects of the native build: destroyed through their own type.
#include "base/posix/kernel_object.h"

namespace quillet {
namespace internal {

void KernelObjectCloser::operator()(KernelObject* object) const {
  delete object;
}

}  // namespace internal
}  // namespace quillet
