// QM_SANITIZED_ALLOCATOR is defined when the program is built with a sanitizer that replaces the
// C library's allocator (AddressSanitizer or ThreadSanitizer), QM_ADDRESS_SANITIZER when that
// sanitizer is AddressSanitizer, whose leak checker comes with it: whether by GCC, which says so
// with __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, or by clang, which says so through
// __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(QM_ADDRESS_SANITIZER) || defined(__SANITIZE_THREAD__)
#define QM_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QM_SANITIZED_ALLOCATOR 1
#endif
#endif
