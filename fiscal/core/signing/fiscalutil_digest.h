#pragma once
// Digest choices of the signature layer (also used by the XML-DSig template).
#include <cstdint>

namespace quorel {

enum TSSLDgst : std::uint8_t {
    dgstMD2,
    dgstMD4,
    dgstMD5,
    dgstRMD160,
    dgstSHA,
    dgstSHA1,
    dgstSHA256,
    dgstSHA512
};

} // namespace quorel
