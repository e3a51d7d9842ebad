// Return codes shared by every C-style module of the viewer.
// Functions answer 0 or a positive value on success and one of the negative
// codes below on failure; no exception crosses a module boundary. Detail
// about a failure (which section, which offset) goes into the module's own
// error record, never into a new code.
#pragma once

namespace kv {

inline constexpr int KV_OK = 0;             // success (positive values also mean success)
inline constexpr int KV_FAIL = -1;          // out of memory or bad state
inline constexpr int KV_BAD_ARG = -2;       // bad argument or refused call
inline constexpr int KV_NO_CALLBACK = -3;   // a required callback is missing
inline constexpr int KV_NO_BUFFER = -99;    // container readers: missing buffer
inline constexpr int KV_WRONG_TYPE = -666;  // container readers: wrong element type or file

// Failed number parsing yields this value; callers test for values below
// KV_PARSE_FAILED_BELOW.
inline constexpr double KV_PARSE_FAILED = -9e99;
inline constexpr double KV_PARSE_FAILED_BELOW = -9e98;

}  // namespace kv

using kv::KV_BAD_ARG;
using kv::KV_FAIL;
using kv::KV_NO_BUFFER;
using kv::KV_NO_CALLBACK;
using kv::KV_OK;
using kv::KV_PARSE_FAILED;
using kv::KV_PARSE_FAILED_BELOW;
using kv::KV_WRONG_TYPE;
