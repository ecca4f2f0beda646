/*
 * Expands a stored asset's Brotli-compressed bytes into its full content.
 */
#include <brotli/decode.h>

#include "assets/assets.h"

namespace orvane {

std::expected<std::string, std::string> decompress_asset(const Asset& asset) {
  std::string plain(asset.plain_size, '\0');
  std::size_t written = plain.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &written,
                              reinterpret_cast<std::uint8_t*>(plain.data()));
  // The buffer holds exactly plain_size bytes, so a stream that fails, needs more room or decodes
  // to fewer bytes counts as corrupt.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || written != asset.plain_size) {
    return std::unexpected<std::string>("corrupt asset " + std::string(asset.path));
  }
  return plain;
}

}  // namespace orvane
