// Content sniffing over the zero-padded 512-byte header.
#include <gtest/gtest.h>

#include <string>

#include "httpd/content_sniff.h"

namespace vorla::httpd {
namespace {

using namespace std::string_literals;

std::string padded(std::string bytes) {
  bytes.resize(512, '\0');
  return bytes;
}

std::string mp4Header(const std::string& brand, const std::string& compatible) {
  std::string box = std::string("\0\0\0\x18", 4) + "ftyp" + brand + std::string(4, '\0') + compatible;
  return box;
}

TEST(ContentSniff, TheStandardsPatterns) {
  struct Case {
    std::string bytes;
    const char* type;
  };
  const std::vector<Case> cases = {
      {"  \n<!doctype html><p>x", "text/html"},
      {"<HTML>", "text/html"},
      {"<script src=x>", "text/html"},
      {"<br>", "text/html"},
      {"<!-- note -->", "text/html"},
      {"<bogus>", "application/octet-stream"},  // not a listed tag: then the zero padding is binary
      {"\t<?xml version=\"1.0\"?>", "text/xml"},
      {"%PDF-1.7", "application/pdf"},
      {"%!PS-Adobe-3.0", "application/postscript"},
      {"\xFE\xFF\0h"s, "text/plain"},
      {"\xFF\xFE h", "text/plain"},
      {"\xEF\xBB\xBFhi", "text/plain"},
      {std::string("\0\0\1\0", 4), "image/x-icon"},
      {"BMxxxx", "image/bmp"},
      {"GIF89a", "image/gif"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"\x89PNG\r\n\x1A\n", "image/png"},
      {"\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"FORM\0\0\0\0AIFF"s, "audio/aiff"},
      {"ID3\x04", "audio/mpeg"},
      {std::string("OggS\0", 5), "application/ogg"},
      {std::string("MThd\0\0\0\x06", 8), "audio/midi"},
      {"RIFF\0\0\0\0AVI "s, "video/avi"},
      {"RIFF\0\0\0\0WAVE"s, "audio/wave"},
      {mp4Header("isom", "mp42"), "video/mp4"},
      {mp4Header("mp41", "isom"), "video/mp4"},
      {mp4Header("qt  ", "qt  "), "application/octet-stream"},
      {"\x1A\x45\xDF\xA3\x9F\x42\x82\x84webm"s, "video/webm"},
      {"\x1A\x45\xDF\xA3\x9F\x42\x82\x84mkv "s, "application/octet-stream"},
      {"\x1F\x8B\x08", "application/x-gzip"},
      {"PK\x03\x04", "application/zip"},
      {std::string("Rar \x1A\x07\0", 7), "application/x-rar-compressed"},
  };
  for (const Case& c : cases) EXPECT_EQ(sniffContentType(padded(c.bytes)), c.type) << c.bytes;
}

TEST(ContentSniff, TextNeedsAFullBufferWithoutBinaryBytes) {
  EXPECT_EQ(sniffContentType(std::string(512, 'a')), "text/plain");
  EXPECT_EQ(sniffContentType(padded("short text file\n")), "application/octet-stream");
  EXPECT_EQ(sniffContentType(padded("")), "application/octet-stream");
  EXPECT_EQ(sniffContentType(std::string(511, 'a') + "\x1B"), "text/plain");  // ESC is not binary
  EXPECT_EQ(sniffContentType(std::string(511, 'a') + "\x1A"), "application/octet-stream");
}

}  // namespace
}  // namespace vorla::httpd
