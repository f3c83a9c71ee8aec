// COM for the calling thread for the length of one scope. Every successful CoInitializeEx, S_FALSE
// ("already initialised") included, takes a reference that CoUninitialize gives back; a thread already
// in the multithreaded apartment (RPC_E_CHANGED_MODE) keeps it, and the shell's objects work there too.
#pragma once
#include <objbase.h>

class ComApartment {
public:
    ComApartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};
