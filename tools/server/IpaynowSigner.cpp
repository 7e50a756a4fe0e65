#include "tools/server/IpaynowSigner.h"

#include "tools/server/FormBody.h"
#include "tools/server/HexText.h"

#include <openssl/evp.h>

namespace zembu {

std::optional<std::string> IpaynowSigner::presignText(std::string_view formBody) {
    auto fields = FormBody::fields(formBody);
    if (!fields)
        return std::nullopt;
    auto text = fields->find("sign_data");
    if (text == fields->end())
        return std::nullopt;
    return text->second;
}

std::string IpaynowSigner::signature(std::string_view presignText, std::string_view secret) {
    std::string material = std::string(presignText) + "&" + std::string(secret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(material.data(), material.size(), digest, &length, EVP_md5(), nullptr);
    return hexText({reinterpret_cast<const char*>(digest), length});
}

} // namespace zembu
