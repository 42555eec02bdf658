// Kernel objects on Windows: the HANDLE is the owner's pointer.
#include <windows.h>

#include "base/kernel_object.h"

namespace quillet {
namespace internal {

void KernelObjectCloser::operator()(KernelObject* object) const {
  CloseHandle(reinterpret_cast<HANDLE>(object));
}

}  // namespace internal
}  // namespace quillet
