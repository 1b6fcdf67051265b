// dynamic_library.cpp - dlopen and dlsym, with the messages fddiscover gives.

#include "discovery/sources/dynamic_library.h"

#include <dlfcn.h>

namespace fdkeys {

// Opens a shared library at construction and looks up symbols in it afterwards; a failure of
// either leaves its message in error_.
dynamic_library::dynamic_library(const char* soname, const char* name,
                                 const char* package)
    : handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)), name_(name) {
  if (handle_ != nullptr) return;
  const char* why = ::dlerror();
  error_ = "cannot load " + name_ + " (Debian package " + package +
           "): " + (why != nullptr ? why : "not found");
}

void* dynamic_library::find(const char* symbol) {
  // Returning here keeps the constructor's message, which says why the library could not be
  // opened.
  if (handle_ == nullptr) return nullptr;
  void* found = ::dlsym(handle_, symbol);
  if (found == nullptr) error_ = name_ + " has no " + symbol;
  return found;
}

}  // namespace fdkeys
