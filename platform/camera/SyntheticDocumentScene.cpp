/*
 * Renders synthetic camera frames of an identity card (either side) or a bill held over a
 * cluttered table, moving along a smooth pseudo-random path, together with the document's true
 * corners. render records the newest frame index, copies the cached background and asks
 * groundTruth for the corners (pose, then project). It then warps the lazily drawn, cached
 * document image onto those corners and adds the optional effects. turnOver and holdUp schedule a
 * turn or a change of held document to start after the newest rendered frame, so what a frame
 * shows depends on the order of calls. One mutex guards the schedule, the newest index and the
 * image caches.
 */
#include "platform/camera/SyntheticDocumentScene.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>
#include <tuple>

#include "platform/media/PageMat.hpp"

namespace kavri::platform {

namespace {

constexpr double kPi = 3.141592653589793;
// ID-1 card proportions (85.60 mm × 53.98 mm) at about 12 pixels per millimetre.
constexpr int kDocumentWidth = 1027;
constexpr int kDocumentHeight = 648;
// The bill, A4 at 4 pixels per millimetre.
constexpr int kBillWidth = SyntheticDocumentScene::kBillWidthMm * 4;
constexpr int kBillHeight = SyntheticDocumentScene::kBillHeightMm * 4;
// Where a person holds the bill: as large as fits this part of the frame (fractions of it), the
// upper middle, where a capture screen's frame for a page shows on a phone's screen.
const cv::Rect2d kBillRest{0.1, 0.15, 0.8, 0.39};

// Indices into wave: parameter p reads phases_[2p] and phases_[2p + 1], so each motion has its own
// pair of phases.
enum Parameter { kCentreX, kCentreY, kScale, kRoll, kTiltX, kTiltY, kOccluder, kParameterCount };

// cv::RNG::uniform on ints excludes the upper bound, so each channel lies in [low, high).
cv::Scalar randomColour(cv::RNG& rng, int low, int high) {
    return cv::Scalar(rng.uniform(low, high), rng.uniform(low, high), rng.uniform(low, high));
}

// Pastel base with a diagonal gradient, falling towards the top left (`mirrored`: the top right).
void paintBase(cv::Mat& doc, const cv::Scalar& base, bool mirrored) {
    for (int y = 0; y < doc.rows; ++y) {
        auto* row = doc.ptr<cv::Vec3b>(y);
        for (int x = 0; x < doc.cols; ++x) {
            // t grows from 0.85 at the top-left pixel to just under 1.0 at the bottom right. For a
            // 1027×648 card the last pixel gives 0.85 + 0.15 × 1673 / 1675 ≈ 0.9998. Mirroring
            // measures x from the right edge instead.
            const double t = 0.85 + 0.15 * ((mirrored ? doc.cols - x : x) + y) / (doc.cols + doc.rows);
            row[x] = cv::Vec3b(cv::saturate_cast<uchar>(base[0] * t), cv::saturate_cast<uchar>(base[1] * t),
                               cv::saturate_cast<uchar>(base[2] * t));
        }
    }
}

// Guilloche: families of interleaved sine curves.
void paintGuilloche(cv::Mat& doc, cv::RNG& rng, int families, int lines) {
    for (int family = 0; family < families; ++family) {
        const cv::Scalar colour = randomColour(rng, 120, 200);
        // Each family draws its colour, frequency (2 to 6 cycles across the width) and amplitude
        // once. Its lines are spaced evenly down the height, each shifted in phase by 0.35, with a
        // vertex every 4 pixels up to and including the right edge.
        const double frequency = rng.uniform(2.0, 6.0), amplitude = rng.uniform(15.0, 45.0);
        for (int line = 0; line < lines; ++line) {
            std::vector<cv::Point> points;
            const double offset = line * doc.rows / static_cast<double>(lines), phase = line * 0.35 + family;
            for (int x = 0; x <= doc.cols; x += 4) {
                points.emplace_back(
                    x, static_cast<int>(offset + amplitude * std::sin(frequency * x / doc.cols * 2 * kPi + phase)));
            }
            cv::polylines(doc, points, false, colour, 1, cv::LINE_AA);
        }
    }
}

// Machine-readable lines: at most 30 characters each, filled with '<'. Returns them as painted.
std::vector<std::string> paintMachineReadableLines(cv::Mat& doc, std::vector<std::string> lines, int firstBaseline,
                                                   int spacing, const cv::Scalar& ink) {
    int y = firstBaseline;
    for (auto& line : lines) {
        // resize pads a short line with '<' and cuts a long one, so a 16-character line gains 14
        // fillers. The returned strings carry the padding, matching what is painted.
        line.resize(30, '<');
        cv::putText(doc, line, {40, y}, cv::FONT_HERSHEY_PLAIN, 2.6, ink, 2, cv::LINE_AA);
        y += spacing;
    }
    return lines;
}

using PrintedText = SyntheticDocumentScene::PrintedText;

// The back of the holder whose front fields `text` holds: the address and particulars, fine print,
// a bar code and three machine-readable lines, on the front's base colour. Its own random choices
// come from a generator of its own, so that the front is drawn exactly as without a back. Its
// printing goes into the back's fields of `text`.
cv::Mat makeBack(uint64_t seed, cv::Scalar base, PrintedText& text) {
    cv::RNG rng(seed * 7919 + 29);
    cv::Mat doc = pageMat(kDocumentHeight, kDocumentWidth, CV_8UC3);
    paintBase(doc, base, true);
    paintGuilloche(doc, rng, 2, 20);
    const cv::Scalar ink(30, 30, 40), labelInk(90, 90, 110);
    cv::rectangle(doc, cv::Rect(0, 0, doc.cols, 54), randomColour(rng, 40, 120), cv::FILLED);
    cv::putText(doc, "DOCUMENT NO " + text.documentNumber, {40, 38}, cv::FONT_HERSHEY_DUPLEX, 0.9,
                cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
    static const char* const streets[] = {"HEIDESTRASSE", "LINDENWEG", "MARKTPLATZ", "AM HANG", "RINGSTRASSE"};
    static const char* const cities[] = {"KOELN", "BERLIN", "MUENCHEN", "HAMBURG", "LEIPZIG", "BREMEN"};
    static const char* const eyes[] = {"BROWN", "BLUE", "GREEN", "GREY"};
    // uniform(0, n) yields 0 to n − 1, matching each list's length: six cities, five streets, and
    // four eye colours below.
    const std::string city = cities[rng.uniform(0, 6)];
    const std::string street = streets[rng.uniform(0, 5)];
    const int houseNumber = rng.uniform(1, 120);
    // The value with an empty label is the postcode and city line continuing the address. The
    // three assignments after this read fields by position, so reordering the array changes what
    // text reports.
    const std::pair<const char*, std::string> fields[] = {
        {"ADDRESS", street + " " + std::to_string(houseNumber)},
        {"", cv::format("%05d %s", rng.uniform(10000, 99999), city.c_str())},
        {"HEIGHT", cv::format("%d CM", rng.uniform(150, 200))},
        {"EYE COLOUR", eyes[rng.uniform(0, 4)]},
        {"AUTHORITY", "CITY OF " + city},
    };
    text.street = fields[0].second;
    text.city = fields[1].second;
    text.authority = fields[4].second;
    // Each field's label over its value; an unlabelled value continues the field above.
    int y = 66;  // the baseline of the last value
    // With y starting at 66, the address label sits at 96 and its value at 130, and the postcode
    // line at 168. The height label and value follow at 198 and 232, and the last value lands at
    // 360, above the zone at 430.
    for (const auto& [label, value] : fields) {
        if (*label) {
            cv::putText(doc, label, {40, y + 30}, cv::FONT_HERSHEY_SIMPLEX, 0.55, labelInk, 1, cv::LINE_AA);
            y += 64;
        } else {
            y += 38;
        }
        cv::putText(doc, value, {40, y}, cv::FONT_HERSHEY_SIMPLEX, 1.0, ink, 2, cv::LINE_AA);
    }
    // Fine print: lines of small words.
    for (int line = 0; line < 9; ++line) {
        std::string text;
        // Adds words of 2 to 8 lowercase letters, each followed by a space, until the line reaches
        // 40 characters, so a line can run to 48.
        while (text.size() < 40) {
            for (int letter = rng.uniform(2, 9); letter > 0; --letter)
                text += static_cast<char>('a' + rng.uniform(0, 26));
            text += ' ';
        }
        cv::putText(doc, text, {560, 90 + line * 22}, cv::FONT_HERSHEY_PLAIN, 0.95, labelInk, 1, cv::LINE_AA);
    }
    // A bar code.
    for (int x = 560; x < 980;) {
        const int bar = rng.uniform(2, 7);
        cv::rectangle(doc, cv::Rect(x, 300, bar, 80), ink, cv::FILLED);
        x += bar + rng.uniform(2, 7);
    }
    // Machine-readable zone, three lines.
    cv::rectangle(doc, cv::Rect(0, 430, doc.cols, 218), cv::Scalar(235, 235, 235), cv::FILLED);
    const std::string& birth = text.birthDate;  // dd.mm.yyyy
    // Relies on birthDate already holding makeDocument's dd.mm.yyyy form: 07.03.1984 becomes
    // 840307. A shorter string makes substr throw std::out_of_range.
    const std::string birthLine = birth.substr(8, 2) + birth.substr(3, 2) + birth.substr(0, 2);
    // The day stops at 28 so every month has it. Year 33, month 4 and day 9 give 330409 in the
    // zone and 09.04.2033 in the printed text.
    const int expiryYear = rng.uniform(25, 40), expiryMonth = rng.uniform(1, 13), expiryDay = rng.uniform(1, 29);
    const std::string expiry = cv::format("%02d%02d%02d", expiryYear, expiryMonth, expiryDay);
    text.expiryDate = cv::format("%02d.%02d.20%02d", expiryDay, expiryMonth, expiryYear);
    // The check digits are drawn at random, not computed from the data they follow.
    const int checks[] = {rng.uniform(0, 10), rng.uniform(0, 10), rng.uniform(0, 10)};
    text.backMachineReadable = paintMachineReadableLines(
        doc,
        {"IDD" + text.documentNumber + "<" + std::to_string(checks[0]),
         birthLine + std::to_string(checks[1]) + "<" + expiry + std::to_string(checks[2]) + "D",
         text.surname + "<<" + text.givenNames},
        495, 62, ink);
    return doc;
}

// The front, and with `back` and `text` its back too and what the two print.
cv::Mat makeDocument(uint64_t seed, cv::Mat* back = nullptr, PrintedText* text = nullptr) {
    // The generator differs from the back's, and the same seed always gives the same front,
    // whether or not the back is drawn.
    cv::RNG rng(seed * 7919 + 17);
    cv::Mat doc = pageMat(kDocumentHeight, kDocumentWidth, CV_8UC3);
    // Passed to makeBack so both sides share one pastel base.
    const cv::Scalar base = randomColour(rng, 190, 240);
    paintBase(doc, base, false);
    paintGuilloche(doc, rng, 3, 26);
    // Header band, emblem, photo and text fields.
    cv::rectangle(doc, cv::Rect(0, 0, doc.cols, 90), randomColour(rng, 40, 120), cv::FILLED);
    cv::putText(doc, "IDENTITY CARD", {260, 62}, cv::FONT_HERSHEY_DUPLEX, 1.7, cv::Scalar(255, 255, 255), 3,
                cv::LINE_AA);
    cv::circle(doc, {945, 45}, 32, cv::Scalar(30, 160, 220), cv::FILLED, cv::LINE_AA);
    cv::circle(doc, {945, 45}, 20, cv::Scalar(250, 250, 250), 3, cv::LINE_AA);
    // A placeholder portrait: a grey panel, an oval head and a half ellipse of shoulders rising
    // from the panel's lower edge at y 450. OpenCV's angles 180 to 360 draw the upper half.
    const cv::Rect photo(48, 130, 250, 320);
    cv::rectangle(doc, photo, cv::Scalar(170, 175, 180), cv::FILLED);
    cv::ellipse(doc, {173, 260}, {70, 90}, 0, 0, 360, cv::Scalar(120, 150, 200), cv::FILLED, cv::LINE_AA);
    cv::ellipse(doc, {173, 450}, {115, 80}, 0, 180, 360, cv::Scalar(90, 80, 70), cv::FILLED, cv::LINE_AA);
    static const char* const surnames[] = {"MUSTERMANN", "SCHMIDT", "NOVAK", "ROSSI", "LINDQVIST", "OKAFOR"};
    static const char* const givenNames[] = {"ERIKA", "JONAS", "MARTA", "LUCA", "INGRID", "CHIDI"};
    // The given name is offset from the surname's index by 0 to 4, modulo 6, so the pairing varies
    // with the seed.
    const int who = rng.uniform(0, 6);
    const cv::Scalar ink(30, 30, 40);
    // Birth days stop at 28 and years run from 1950 to 2004. The number is 'L', two digits, 'X'
    // and five digits.
    const std::pair<const char*, std::string> fields[] = {
        {"SURNAME", surnames[who]},
        {"GIVEN NAMES", givenNames[(who + rng.uniform(0, 5)) % 6]},
        {"DATE OF BIRTH",
         cv::format("%02d.%02d.%04d", rng.uniform(1, 29), rng.uniform(1, 13), rng.uniform(1950, 2005))},
        {"DOCUMENT NO", cv::format("L%02dX%05d", rng.uniform(10, 99), rng.uniform(10000, 99999))},
    };
    // Labels sit at y 150, 230, 310 and 390, each value 40 pixels below its label.
    int y = 150;
    for (const auto& [label, value] : fields) {
        cv::putText(doc, label, {340, y}, cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(90, 90, 110), 1, cv::LINE_AA);
        cv::putText(doc, value, {340, y + 40}, cv::FONT_HERSHEY_SIMPLEX, 1.2, ink, 2, cv::LINE_AA);
        y += 80;
    }
    // Signature squiggle.
    std::vector<cv::Point> signature;
    for (int x = 0; x < 220; x += 3)
        signature.emplace_back(720 + x, 420 + static_cast<int>(18 * std::sin(x * 0.09) * std::cos(x * 0.023)));
    cv::polylines(doc, signature, false, ink, 2, cv::LINE_AA);
    // Machine-readable zone.
    cv::rectangle(doc, cv::Rect(0, 500, doc.cols, 148), cv::Scalar(235, 235, 235), cv::FILLED);
    // Random digits in groups of 9, 7 and 7, separated by '<' and padded with four more.
    const std::string line2 = cv::format("%09d<%07d<%07d<<<<", rng.uniform(100000000, 999999999),
                                         rng.uniform(1000000, 9999999), rng.uniform(1000000, 9999999));
    // The strip names the holder whose name the fields print.
    auto strip =
        paintMachineReadableLines(doc, {"IDD<<" + fields[0].second + "<<" + fields[1].second, line2}, 560, 60, ink);
    // Both pointers are needed to draw the back. The text is filled before makeBack runs, because
    // the back prints the surname, given names, birth date and document number from it.
    if (back && text) {
        *text = PrintedText{};
        text->surname = fields[0].second;
        text->givenNames = fields[1].second;
        text->birthDate = fields[2].second;
        text->documentNumber = fields[3].second;
        text->frontMachineReadable = std::move(strip);
        *back = makeBack(seed, base, *text);
    }
    return doc;
}

// A utility's bill addressed to `to`: the utility's band and address, the addressee's window,
// the account and the period, a table of charges with their total and a bar chart of the use.
cv::Mat makeBill(uint64_t seed, const BillAddress& to) {
    cv::RNG rng(seed * 7919 + 41);
    cv::Mat page = pageMat(kBillHeight, kBillWidth, CV_8UC3);
    page.setTo(cv::Scalar(250, 250, 248));
    const cv::Scalar ink(30, 30, 40), faint(110, 110, 120), brand = randomColour(rng, 60, 160);
    cv::rectangle(page, cv::Rect(0, 0, page.cols, 130), brand, cv::FILLED);
    cv::putText(page, "CITY ENERGY AND WATER", {50, 80}, cv::FONT_HERSHEY_DUPLEX, 1.5, cv::Scalar(255, 255, 255), 3,
                cv::LINE_AA);
    cv::putText(page, "PO BOX 1200  -  SERVICE LINE 0800 555 0100", {50, 165}, cv::FONT_HERSHEY_SIMPLEX, 0.6, faint, 1,
                cv::LINE_AA);
    // The addressee, as in an envelope's window.
    cv::rectangle(page, cv::Rect(40, 200, 460, 200), cv::Scalar(225, 225, 225), 2);
    // Name, street and city go at baselines 260, 310 and 360, inside the window drawn from y 200
    // to 400.
    int y = 260;
    for (const auto& line : {to.name, to.street, to.city}) {
        cv::putText(page, line, {60, y}, cv::FONT_HERSHEY_SIMPLEX, 1.1, ink, 2, cv::LINE_AA);
        y += 50;
    }
    // One month serves both the bill date and the period, so the period always ends in the bill's
    // month.
    const int month = rng.uniform(1, 13);
    const std::pair<const char*, std::string> particulars[] = {
        {"ACCOUNT",
         cv::format("%04d %04d %02d", rng.uniform(1000, 9999), rng.uniform(1000, 9999), rng.uniform(10, 99))},
        {"BILL DATE", cv::format("%02d.%02d.2025", rng.uniform(1, 29), month)},
        {"PERIOD", cv::format("01.%02d.2024 - 01.%02d.2025", month, month)},
    };
    y = 240;
    for (const auto& [label, value] : particulars) {
        cv::putText(page, label, {560, y}, cv::FONT_HERSHEY_SIMPLEX, 0.5, faint, 1, cv::LINE_AA);
        cv::putText(page, value, {560, y + 26}, cv::FONT_HERSHEY_SIMPLEX, 0.6, ink, 1, cv::LINE_AA);
        y += 56;
    }
    cv::putText(page, "YOUR ANNUAL BILL", {50, 480}, cv::FONT_HERSHEY_DUPLEX, 1.1, ink, 2, cv::LINE_AA);
    cv::line(page, {50, 500}, {page.cols - 50, 500}, brand, 3);
    static const char* const charges[] = {"ELECTRICITY", "GAS", "WATER", "WASTE WATER", "METER SERVICE"};
    double total = 0;
    y = 550;
    for (const char* charge : charges) {
        // Whole cents from 20.00 to 899.99.
        const double amount = rng.uniform(2000, 90000) / 100.0;
        total += amount;
        cv::putText(page, charge, {60, y}, cv::FONT_HERSHEY_SIMPLEX, 0.75, ink, 1, cv::LINE_AA);
        cv::putText(page, cv::format("%9.2f EUR", amount), {560, y}, cv::FONT_HERSHEY_SIMPLEX, 0.75, ink, 1,
                    cv::LINE_AA);
        y += 44;
    }
    // y has passed the last row by 44, so the rule sits 24 pixels under that row and the total 40
    // below the rule.
    cv::line(page, {50, y - 20}, {page.cols - 50, y - 20}, faint, 1);
    cv::putText(page, "TOTAL", {60, y + 20}, cv::FONT_HERSHEY_DUPLEX, 0.9, ink, 2, cv::LINE_AA);
    cv::putText(page, cv::format("%9.2f EUR", total), {540, y + 20}, cv::FONT_HERSHEY_DUPLEX, 0.9, ink, 2, cv::LINE_AA);
    // The use month by month.
    const int base = 1060, left = 80;
    // Twelve bars 36 pixels wide on a 56-pixel pitch, 30 to 149 pixels high, rising from the axis
    // at y 1060.
    for (int bar = 0; bar < 12; ++bar) {
        const int height = rng.uniform(30, 150);
        cv::rectangle(page, cv::Rect(left + bar * 56, base - height, 36, height), brand, cv::FILLED);
    }
    cv::line(page, {left - 10, base}, {left + 12 * 56, base}, ink, 2);
    cv::putText(page, "PLEASE PAY BY DIRECT DEBIT. THANK YOU.", {50, 1130}, cv::FONT_HERSHEY_SIMPLEX, 0.6, faint, 1,
                cv::LINE_AA);
    return page;
}

cv::Mat makeBackground(uint64_t seed, cv::Size size) {
    // Seeded from the scene seed and the frame size, so each size gets its own layout, repeated on
    // every call with the same pair.
    cv::RNG rng(seed * 104729 + static_cast<uint64_t>(size.width) * 31 + static_cast<uint64_t>(size.height));
    cv::Mat bg = pageMat(size.height, size.width, CV_8UC3);
    // A table-like surface: a base colour with wood-grain stripes.
    const cv::Scalar base = randomColour(rng, 60, 150);
    for (int y = 0; y < size.height; ++y) {
        auto* row = bg.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x) {
            // grain stays between 0.70 and 1.00, giving stripes along x that the inner sine of y
            // bends slowly.
            const double grain = 0.85 + 0.15 * std::sin(x * 0.05 + 6 * std::sin(y * 0.004));
            row[x] = cv::Vec3b(cv::saturate_cast<uchar>(base[0] * grain), cv::saturate_cast<uchar>(base[1] * grain),
                               cv::saturate_cast<uchar>(base[2] * grain));
        }
    }
    // Clutter: papers, coins, cables, printed words.
    const double unit = std::min(size.width, size.height) / 10.0;
    // 45 items, each of the four kinds equally likely. Centres lie anywhere in the frame, so
    // shapes can spill past its edges.
    for (int i = 0; i < 45; ++i) {
        const cv::Point centre(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Scalar colour = randomColour(rng, 20, 250);
        switch (rng.uniform(0, 4)) {
            case 0: {
                const cv::RotatedRect paper(centre,
                                            cv::Size2f(static_cast<float>(rng.uniform(0.5, 2.5) * unit),
                                                       static_cast<float>(rng.uniform(0.5, 2.5) * unit)),
                                            static_cast<float>(rng.uniform(0, 180)));
                cv::Point2f p[4];
                paper.points(p);
                std::vector<cv::Point> polygon(p, p + 4);
                cv::fillConvexPoly(bg, polygon, colour, cv::LINE_AA);
                break;
            }
            case 1:
                cv::circle(bg, centre, static_cast<int>(rng.uniform(0.1, 0.6) * unit), colour, cv::FILLED, cv::LINE_AA);
                break;
            case 2: {
                // Offsets of −3 to 2 whole units in each direction, since uniform excludes the
                // upper bound.
                const cv::Point end(centre.x + rng.uniform(-3, 3) * static_cast<int>(unit),
                                    centre.y + rng.uniform(-3, 3) * static_cast<int>(unit));
                cv::line(bg, centre, end, colour, rng.uniform(2, 8), cv::LINE_AA);
                break;
            }
            default:
                cv::putText(bg,
                            cv::format("%c%c%c%d", 'A' + rng.uniform(0, 26), 'a' + rng.uniform(0, 26),
                                       'a' + rng.uniform(0, 26), rng.uniform(0, 999)),
                            centre, cv::FONT_HERSHEY_SIMPLEX, unit / 40.0, colour, 2, cv::LINE_AA);
        }
    }
    return bg;
}

}  // namespace

cv::Mat bt709Luma(const cv::Mat& bgr) {
    cv::Mat gray;
    // cv::transform with a 1×3 matrix turns three channels into one. The BT.709 weights are listed
    // blue first to match BGR order, so pure red (0, 0, 255) gives about 54.
    cv::transform(bgr, gray, cv::Matx13f(0.0722f, 0.7152f, 0.2126f));
    return gray;
}

// Builds an Options from the three arguments and delegates; its other fields keep their defaults.
SyntheticDocumentScene::SyntheticDocumentScene(uint64_t seed, DocumentTrajectory trajectory, SceneEffects effects)
    : SyntheticDocumentScene([&] {
          Options options;
          options.seed = seed;
          options.trajectory = trajectory;
          options.effects = std::move(effects);
          return options;
      }()) {}

SyntheticDocumentScene::SyntheticDocumentScene(Options options) : options_(std::move(options)) {
    // The phases depend only on the seed, so one seed always replays the same motion.
    cv::RNG rng(options_.seed * 2654435761ULL + 1);
    for (auto& phase : phases_) phase = rng.uniform(0.0, 2 * kPi);
}

void SyntheticDocumentScene::turnOver(uint64_t frames) {
    if (!options_.hasBack) return;
    std::lock_guard lock(mutex_);
    // A turn starts on the frame after the newest rendered one, or when the previous turn ends if
    // that is later. With frame 99 rendered and no turns, it starts at 100.
    uint64_t start = newestFrame_ ? *newestFrame_ + 1 : 0;
    // Checks the latest scheduled hold, even one starting in the future, and drops the turn if
    // that hold is the bill.
    if (!heldFrom_.empty() && heldFrom_.back().second == Held::bill) return;
    if (!turns_.empty()) start = std::max(start, turns_.back().end());
    // A turn lasts at least two frames, so sideAt shows at least one frame of each side during it.
    turns_.push_back({start, std::max<uint64_t>(frames, 2)});
}

void SyntheticDocumentScene::holdUp(Held held) {
    // A bill can only be held up when the options include one.
    if (held == Held::bill && !options_.bill) return;
    std::lock_guard lock(mutex_);
    // The latest scheduled holding, or the card when nothing has been scheduled; asking for it
    // again adds no entry.
    const Held now = heldFrom_.empty() ? Held::card : heldFrom_.back().second;
    if (held == now) return;
    uint64_t start = newestFrame_ ? *newestFrame_ + 1 : 0;
    // A turn under way ends first: the card is put down as it faces then.
    if (!turns_.empty()) start = std::max(start, turns_.back().end());
    // Never before the previous change, which keeps heldFrom_ sorted by start as heldAt's early
    // break requires.
    if (!heldFrom_.empty()) start = std::max(start, heldFrom_.back().first);
    heldFrom_.emplace_back(start, held);
}

SyntheticDocumentScene::Held SyntheticDocumentScene::heldAt(uint64_t index) const {
    std::lock_guard lock(mutex_);
    Held held = Held::card;
    for (const auto& [from, what] : heldFrom_) {
        // The last entry starting at or before index wins; with two entries on one start, the
        // later one does.
        if (index < from) break;
        held = what;
    }
    return held;
}

std::optional<SyntheticDocumentScene::Side> SyntheticDocumentScene::facingSide() const {
    uint64_t newest = 0;
    {
        std::lock_guard lock(mutex_);
        // The lock is released before sideAt, which locks mutex_ itself. Before any frame has
        // rendered, frame 0 is used.
        newest = newestFrame_.value_or(0);
    }
    const auto [side, turn] = sideAt(newest);
    // The turn angle is never exactly zero inside a turn because of sideAt's half-step offset, so
    // nullopt means a turn is under way.
    if (turn != 0) return std::nullopt;
    return side;
}

std::pair<SyntheticDocumentScene::Side, double> SyntheticDocumentScene::sideAt(uint64_t index) const {
    const auto other = [](Side side) { return side == Side::front ? Side::back : Side::front; };
    std::lock_guard lock(mutex_);
    Side side = Side::front;
    // Turns are appended in start order, and every finished turn flips the side once.
    for (const Turn& turn : turns_) {
        if (index < turn.start) break;
        if (index >= turn.end()) {
            side = other(side);
            continue;
        }
        // Half a step off the quarter turn, so that no frame shows the document edge on: the first
        // half shows the side turning away, the second the other side turning in.
        const double angle = kPi * (static_cast<double>(index - turn.start) + 0.5) / static_cast<double>(turn.frames);
        // With four frames, offsets 0 to 3 give angles 0.39, 1.18, 1.96 and 2.75. The first two
        // show the old side, the last two the new side at −1.18 and −0.39, so the angle stays
        // strictly between −π/2 and π/2.
        if (angle < kPi / 2) return {side, angle};
        return {other(side), angle - kPi};
    }
    return {side, 0};
}

namespace {

// The width of what the person holds over its height.
double aspectOf(SyntheticDocumentScene::Held held) {
    return held == SyntheticDocumentScene::Held::bill ? static_cast<double>(kBillWidth) / kBillHeight
                                                      : static_cast<double>(kDocumentWidth) / kDocumentHeight;
}

}  // namespace

double SyntheticDocumentScene::restingWidthFraction(cv::Size size, Held held) const {
    // Without a hole, a card uses the trajectory's fixed width fraction.
    if (held == Held::card && !options_.hole) return options_.trajectory.documentWidthFraction;
    // The largest document that fits the hole, by its width or by its height.
    const auto& hole = held == Held::bill ? kBillRest : *options_.hole;
    // Converts the hole's height fraction into the width fraction it allows. For a card in a hole
    // 0.8 wide and 0.3 high on 1920×1080, 0.3 × 1080 / 1920 × 1.585 ≈ 0.267, below 0.8, so the
    // height decides before holeFill scales it.
    const double heightBound = hole.height * size.height / size.width * aspectOf(held);
    return options_.holeFill * std::min(hole.width, heightBound);
}

double SyntheticDocumentScene::wave(int parameter, double seconds) const {
    const double s = options_.trajectory.speed;
    const auto p = static_cast<size_t>(parameter) * 2;
    // Two incommensurate frequencies per parameter, varied a little per parameter.
    const double f1 = 0.13 * (1 + 0.11 * parameter), f2 = 0.31 * (1 + 0.07 * parameter);
    // The weights 0.6 and 0.4 keep the result within [−1, 1]. Parameter 0 at speed 1 mixes 0.13 Hz
    // and 0.31 Hz.
    return 0.6 * std::sin(2 * kPi * f1 * s * seconds + phases_[p]) +
           0.4 * std::sin(2 * kPi * f2 * s * seconds + phases_[p + 1]);
}

SyntheticDocumentScene::Pose SyntheticDocumentScene::pose(uint64_t index, cv::Size size) const {
    const auto& t = options_.trajectory;
    // A non-positive frame rate falls back to 30 frames per second.
    const double seconds = static_cast<double>(index) / (t.framesPerSecond > 0 ? t.framesPerSecond : 30);
    const double degrees = kPi / 180;
    Pose pose;
    pose.held = heldAt(index);
    // A bill always rests in kBillRest; a card uses the optional hole, or the centre offset when
    // there is none.
    const auto hole = pose.held == Held::bill ? std::optional<cv::Rect2d>(kBillRest) : options_.hole;
    const cv::Point2d rest = hole ? cv::Point2d(hole->x + hole->width / 2, hole->y + hole->height / 2)
                                  : cv::Point2d(0.5 + t.centreOffset.x, 0.5 + t.centreOffset.y);
    // The centre is in pixels: the rest point's fractions plus up to translationAmplitude of the
    // frame's width or height either way.
    pose.centre = {size.width * (rest.x + t.translationAmplitude * wave(kCentreX, seconds)),
                   size.height * (rest.y + t.translationAmplitude * wave(kCentreY, seconds))};
    pose.scale = 1 + t.scaleAmplitude * wave(kScale, seconds);
    pose.roll = t.rollAmplitudeDegrees * degrees * wave(kRoll, seconds);
    pose.tiltX = t.tiltAmplitudeDegrees * degrees * wave(kTiltX, seconds);
    pose.tiltY = t.tiltAmplitudeDegrees * degrees * wave(kTiltY, seconds);
    // Only a card turns over; a bill keeps Pose's own side and turn.
    if (pose.held == Held::card) std::tie(pose.side, pose.turn) = sideAt(index);
    return pose;
}

SyntheticDocumentScene::Corners SyntheticDocumentScene::project(const Pose& pose, cv::Size size) const {
    // Pinhole camera with the principal point at the frame centre; the document's plane sits at
    // the focal distance, so a document facing the camera shows at its nominal size.
    const double focal = 1.2 * std::max(size.width, size.height);
    // pose.scale multiplies the resting width, and the height follows from the held document's
    // aspect.
    const double halfWidth = 0.5 * restingWidthFraction(size, pose.held) * size.width * pose.scale;
    const double halfHeight = halfWidth / aspectOf(pose.held);
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(pose.tiltX), -std::sin(pose.tiltX), 0, std::sin(pose.tiltX),
                         std::cos(pose.tiltX));
    const cv::Matx33d ry(std::cos(pose.tiltY), 0, std::sin(pose.tiltY), 0, 1, 0, -std::sin(pose.tiltY), 0,
                         std::cos(pose.tiltY));
    const cv::Matx33d rz(std::cos(pose.roll), -std::sin(pose.roll), 0, std::sin(pose.roll), std::cos(pose.roll), 0, 0,
                         0, 1);
    // Applied to a point, the tilt about x comes first, then the tilt about y, then the roll.
    const cv::Matx33d rotation = rz * ry * rx;
    const cv::Vec3d centre(pose.centre.x - size.width / 2.0, pose.centre.y - size.height / 2.0, focal);
    cv::Vec3d local[4] = {{-halfWidth, -halfHeight, 0},
                          {halfWidth, -halfHeight, 0},
                          {halfWidth, halfHeight, 0},
                          {-halfWidth, halfHeight, 0}};
    if (pose.turn != 0) {
        // The turn over about the document's vertical axis, foreshortened as seen from the
        // camera's distance. The hand keeps the nearer edge where the document rested, so that no
        // part of it comes closer to the camera (and out of the place it is held in).
        const double s = std::sin(pose.turn), c = std::cos(pose.turn);
        for (auto& point : local) {
            // The added depth, halfWidth·|s| + x·s, is zero at the nearer edge and never negative,
            // so shrink is 1 there and below 1 elsewhere. x is also scaled by cos(turn), which
            // stays positive within ±π/2, so the corners never swap.
            const double shrink = focal / (focal + halfWidth * std::abs(s) + point[0] * s);
            point = {point[0] * c * shrink, point[1] * shrink, 0};
        }
    }
    Corners corners;
    for (size_t i = 0; i < 4; ++i) {
        // Perspective about the document's own centre: points keep their place in the image when
        // the document faces the camera, whatever its position.
        const cv::Vec3d world = rotation * local[i] + centre;
        // A document facing the camera sits at depth focal, where depthScale is 1.
        const double depthScale = focal / world[2];
        corners[i] = cv::Point2f(static_cast<float>(size.width / 2.0 + (world[0] - 0) * depthScale),
                                 static_cast<float>(size.height / 2.0 + world[1] * depthScale));
    }
    return corners;
}

std::optional<SyntheticDocumentScene::Corners> SyntheticDocumentScene::groundTruth(uint64_t index,
                                                                                   cv::Size size) const {
    for (const auto& range : options_.effects.absentFrames) {
        // Frames in an absent range have no document and no corners.
        if (range.contains(index)) return std::nullopt;
    }
    return project(pose(index, size), size);
}

cv::Mat SyntheticDocumentScene::documentImage() const {
    std::lock_guard lock(mutex_);
    // Draws only the front, once; drawBothSides later replaces it with the identical image.
    if (document_.empty()) document_ = makeDocument(options_.seed);
    return document_;
}

void SyntheticDocumentScene::drawBothSides() const {
    // Callers must hold mutex_. It runs once, marked by text_, and redraws the front alongside the
    // back because makeDocument returns the printed text only together with both.
    if (text_) return;
    PrintedText text;
    document_ = makeDocument(options_.seed, &back_, &text);
    text_ = std::move(text);
}

cv::Mat SyntheticDocumentScene::backImage() const {
    std::lock_guard lock(mutex_);
    drawBothSides();
    return back_;
}

cv::Mat SyntheticDocumentScene::billImage() const {
    // Without a bill in the options, returns an empty image; options_ is read before locking.
    if (!options_.bill) return {};
    std::lock_guard lock(mutex_);
    if (bill_.empty()) bill_ = makeBill(options_.seed, *options_.bill);
    return bill_;
}

SyntheticDocumentScene::PrintedText SyntheticDocumentScene::printedText() const {
    std::lock_guard lock(mutex_);
    drawBothSides();
    return *text_;
}

const cv::Mat& SyntheticDocumentScene::background(cv::Size size) const {
    std::lock_guard lock(mutex_);
    auto& entry = backgrounds_[{size.width, size.height}];
    // One background per frame size, drawn on first request and kept.
    if (entry.empty()) entry = makeBackground(options_.seed, size);
    return entry;
}

SyntheticDocumentScene::Frame SyntheticDocumentScene::render(uint64_t index, cv::Size size, ColourMode mode) const {
    Frame frame;
    // A frame with no area returns empty and does not count as rendered.
    if (size.width < 1 || size.height < 1) return frame;
    const auto& effects = options_.effects;
    // A frame-sized picture for every frame: its pages go back to the system with it.
    {
        std::lock_guard lock(mutex_);
        // Recorded first so that later turnOver and holdUp calls start after this frame, and max
        // keeps the index from moving back when frames render out of order. The lock is dropped
        // before background, groundTruth and the image getters, which lock it again.
        newestFrame_ = std::max(newestFrame_.value_or(0), index);
    }
    cv::Mat image = pageMat(size.height, size.width, CV_8UC3);
    background(size).copyTo(image);
    frame.corners = groundTruth(index, size);
    // Without corners the frame keeps only the background and the whole-frame effects below.
    if (frame.corners) {
        const auto& corners = *frame.corners;
        const bool bill = heldAt(index) == Held::bill;
        // A bill has a single side, reported as the front.
        frame.side = bill ? Side::front : sideAt(index).first;
        const cv::Mat document = bill ? billImage() : frame.side == Side::back ? backImage() : documentImage();
        // Image corners in project's order: top left, top right, bottom right, bottom left.
        const cv::Point2f source[4] = {{0, 0},
                                       {static_cast<float>(document.cols), 0},
                                       {static_cast<float>(document.cols), static_cast<float>(document.rows)},
                                       {0, static_cast<float>(document.rows)}};
        const cv::Mat homography = cv::getPerspectiveTransform(source, corners.data());
        // BORDER_TRANSPARENT leaves destination pixels outside the document unchanged, so the
        // background shows around it.
        cv::warpPerspective(document, image, homography, size, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        frame.fullyInFrame = true;
        for (const auto& corner : corners) {
            // True only when all four corners lie within 0 to size − 1 on both axes.
            frame.fullyInFrame = frame.fullyInFrame && corner.x >= 0 && corner.y >= 0 && corner.x <= size.width - 1 &&
                                 corner.y <= size.height - 1;
        }
        if (effects.occlusionFraction > 0) {
            // A thumb that slides along the lower edge, covering the given share of the width.
            const double along =
                0.5 + 0.35 * wave(kOccluder, static_cast<double>(index) / options_.trajectory.framesPerSecond);
            // along stays between 0.15 and 0.85 of the bottom edge, measured from corner 3 towards
            // corner 2. With occlusionFraction 0.2 and a 600-pixel edge, the thumb has semi-axes
            // 60 and 96.
            const cv::Point2f bottom = corners[3] + (corners[2] - corners[3]) * static_cast<float>(along);
            const double edge = cv::norm(corners[2] - corners[3]);
            const double radius = 0.5 * effects.occlusionFraction * edge;
            cv::ellipse(image, cv::Point(bottom), cv::Size(static_cast<int>(radius), static_cast<int>(radius * 1.6)), 0,
                        0, 360, cv::Scalar(120, 150, 205), cv::FILLED, cv::LINE_AA);
        }
        if (effects.motionBlurFactor > 0) {
            const auto next = project(pose(index + 1, size), size);
            // The motion of the midpoint of diagonal corners 0 and 2 between this frame and the
            // next.
            const cv::Point2f motion = (next[0] + next[2] - corners[0] - corners[2]) * 0.5f;
            const double length = effects.motionBlurFactor * cv::norm(motion);
            if (length >= 1.5) {
                // The kernel size is odd so it has a centre pixel: a length of 4.2 gives 5, and 6
                // gives 7.
                const int k = static_cast<int>(std::ceil(length)) | 1;
                cv::Mat kernel = cv::Mat::zeros(k, k, CV_32F);
                const double angle = std::atan2(motion.y, motion.x);
                cv::line(kernel,
                         cv::Point2d(k / 2.0 - std::cos(angle) * length / 2, k / 2.0 - std::sin(angle) * length / 2),
                         cv::Point2d(k / 2.0 + std::cos(angle) * length / 2, k / 2.0 + std::sin(angle) * length / 2),
                         cv::Scalar(1), 1, cv::LINE_AA);
                // Normalising to a sum of one keeps overall brightness. The blur covers the whole
                // image, background included.
                kernel /= cv::sum(kernel)[0];
                cv::filter2D(image, image, -1, kernel);
            }
        }
    }
    if (effects.blurSigma > 0) cv::GaussianBlur(image, image, cv::Size(), effects.blurSigma);
    if (effects.lightingAmplitude != 0) {
        const double seconds = static_cast<double>(index) / options_.trajectory.framesPerSecond;
        // The gain swings around 1 by lightingAmplitude over lightingPeriodSeconds, from 0.8 to
        // 1.2 with 0.2, and convertTo saturates to 0..255.
        const double gain = 1 + effects.lightingAmplitude * std::sin(2 * kPi * seconds / effects.lightingPeriodSeconds);
        image.convertTo(image, -1, gain, 0);
    }
    if (effects.noiseSigma > 0) {
        // Seeded by the scene seed and the frame index, so re-rendering a frame gives the same
        // noise.
        cv::RNG rng(options_.seed * 6364136223846793005ULL + index * 1442695040888963407ULL + 1);
        cv::Mat noise(image.size(), CV_16SC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, effects.noiseSigma);
        cv::Mat widened;
        // Signed 16-bit values let negative noise and sums above 255 through before saturating
        // back to 8 bits.
        image.convertTo(widened, CV_16SC3);
        widened += noise;
        widened.convertTo(image, CV_8UC3);
    }
    // Grayscale frames are single-channel BT.709 luma; colour frames stay BGR.
    frame.image = mode == ColourMode::grayscale ? bt709Luma(image) : image;
    return frame;
}

}  // namespace kavri::platform
