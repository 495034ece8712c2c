// How the station simulator hands its cameras' pictures to the program: ADS reads of the
// simulator's own index groups on the PLC link, all little-endian.
//   group kCameraInfoGroup, offset 0, 4 bytes: the number of cameras attached.
//   group kCameraCaptureGroup, offset = camera index, 16 bytes: takes a new picture into that
//     camera's frame store and answers sequence number, width, height and byte count (32-bit
//     each). The picture is 8-bit blue-green-red, rows from the top, no padding. The sequence
//     number changes whenever the picture does, and only then: a reader that holds the picture
//     of that number need not read it again. A store's numbers start anywhere.
//   group kCameraDataGroupBase + camera index, offset = byte offset in the stored picture, up to
//     4 + kCameraChunkBytes bytes: the sequence number of the stored picture, then its bytes from
//     that offset. A sequence number other than the capture's means another client took a new
//     picture in between; the reader starts again.
// AMS packets are limited to 64 KiB, so one picture comes in chunks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ktv::camera
{

inline constexpr std::uint32_t kCameraInfoGroup = 0x43414D00; // "CAM" 0
inline constexpr std::uint32_t kCameraCaptureGroup = 0x43414D01;
inline constexpr std::uint32_t kCameraDataGroupBase = 0x43414E00;
inline constexpr std::uint32_t kMaxWireCameras = 64;
inline constexpr std::uint32_t kCameraCaptureRecordSize = 16;
inline constexpr std::uint32_t kCameraChunkBytes = 60000;

} // namespace ktv::camera
