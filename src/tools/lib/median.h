// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <vector>

namespace orbitals {

// The middle value, or the mean of the two middle ones; `values` must not be empty.
template <typename T>
double median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return static_cast<double>(values[middle]);
  return (static_cast<double>(values[middle - 1]) + static_cast<double>(values[middle])) / 2;
}

}  // namespace orbitals
