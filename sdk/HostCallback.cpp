/*
 * Counts open scopes per thread, so closing a nested one leaves the outer mark standing.
 */
#include "HostCallback.h"

namespace {
thread_local int tCallbackDepth = 0;
}

HostCallbackScope::HostCallbackScope() { ++tCallbackDepth; }

HostCallbackScope::~HostCallbackScope() { --tCallbackDepth; }

bool isInsideHostCallback() { return tCallbackDepth > 0; }
