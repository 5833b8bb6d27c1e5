#pragma once
// KSR_SANITIZED: 1 in a build with a sanitizer (GCC or Clang), where code that would hide
// memory from it or that it cannot follow takes its plain path.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KSR_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#undef KSR_SANITIZED
#define KSR_SANITIZED 1
#endif
#ifndef KSR_SANITIZED
#define KSR_SANITIZED 0
#endif
