#pragma once

#include <vector>

namespace kavri {

/// The kinds of identity document a user may present for one country.
class KavriAllowedDocument {
public:
    enum class DocumentType { PASSPORT, IDCARD, DL };

    explicit KavriAllowedDocument(std::vector<DocumentType> documents) : documents(std::move(documents)) {}
    virtual ~KavriAllowedDocument() = default;

    /// The allowed kinds, in order.
    std::vector<DocumentType> documents;
};

}  // namespace kavri
