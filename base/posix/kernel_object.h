// The kernel objects of the native build's locks and semaphores: each a
// POSIX object derived from KernelObject, which the owner of
// base/kernel_object.h destroys through its virtual destructor. Internal to
// mutex_posix.cpp and semaphore_posix.cpp.
#ifndef QUILLET_BASE_POSIX_KERNEL_OBJECT_H_
#define QUILLET_BASE_POSIX_KERNEL_OBJECT_H_

#include "base/kernel_object.h"

namespace quillet {
namespace internal {

struct KernelObject {
  virtual ~KernelObject() = default;
};

}  // namespace internal
}  // namespace quillet

#endif  // QUILLET_BASE_POSIX_KERNEL_OBJECT_H_
