// Shared references to business objects, as the broker hands them out.
#pragma once

#include <memory>

template <class T>
using counted_ptr = std::shared_ptr<T>;
