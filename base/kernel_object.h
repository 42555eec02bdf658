// The owner of the kernel object behind a Mutex or a Semaphore
// (base/mutex.h, base/semaphore.h), so that the object is closed exactly
// once, by its owner, and never travels as a bare pointer.
//
// What the object is belongs to the back ends: on Windows the object's
// HANDLE itself (the pointer is the handle, never dereferenced), natively
// one of the POSIX locks of base/posix/kernel_object.h. A null owner holds
// nothing: the system could not create the object. Any thread.
#ifndef QUILLET_BASE_KERNEL_OBJECT_H_
#define QUILLET_BASE_KERNEL_OBJECT_H_

#include <memory>

namespace quillet {
namespace internal {

struct KernelObject;

struct KernelObjectCloser {
  // CloseHandle on Windows; natively the object's destruction.
  void operator()(KernelObject* object) const;
};

}  // namespace internal

using UniqueKernelObject =
    std::unique_ptr<internal::KernelObject, internal::KernelObjectCloser>;

}  // namespace quillet

#endif  // QUILLET_BASE_KERNEL_OBJECT_H_
