#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingSender.hpp"
#include "networking/websockets/data/DocumentOption.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriManualClassificationService.hpp"

namespace kavri::test {

/// One country as the server offers it: code, display name, document types in the sent order.
struct Offer {
    std::string code;
    std::string name;
    std::vector<DocumentType> types;
};

/// The classification and manual classification services over one recording sender, with the
/// countries of the last classification reply set by the test.
struct ClassificationServices {
    ClassificationServices()
        : classification(std::make_shared<KavriClassificationService>(sender, nullptr, nullptr)),
          manual(std::make_shared<KavriManualClassificationService>(sender, classification)) {}

    void offer(const std::vector<Offer>& offers) const {
        std::map<std::string, std::shared_ptr<DocumentOption>> options;
        for (const auto& offered : offers) {
            auto option = std::make_shared<DocumentOption>();
            option->countryCode = offered.code;
            option->countryName = offered.name;
            option->documentTypes = offered.types;
            options[offered.name] = option;
        }
        classification->result->setDocumentOptions(std::move(options));
    }

    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    std::shared_ptr<KavriClassificationService> classification;
    std::shared_ptr<KavriManualClassificationService> manual;
};

}  // namespace kavri::test
