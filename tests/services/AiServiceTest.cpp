/*
 * Exercises the AI calls over real HTTP against a local fake cloud, then the mapping of an answer
 * onto form fields. Requests are checked as the fake recorded them, and failures are checked as
 * the text that formatApiError makes of the exception. The mapping test needs no server, since it
 * works on JSON values alone.
 */
#include "services/AiService.h"

#include "core/FormatApiError.h"
#include "core/HttpClient.h"
#include "core/L10n.h"
#include "core/LocalPrefs.h"
#include "services/AiRecognition.h"
#include "services/DeviceService.h"
#include "support/Await.h"
#include "support/FakeCloud.h"
#include "support/LocalClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// Member order matters: the client is built from the address of the running fake, and the service
// from the client. Destruction runs the other way, so the fake outlives both users.
struct Cloud {
    FakeCloud fake;
    std::shared_ptr<HttpClient> client = clientFor(fake.baseUrl());
    AiService ai{client, std::make_shared<DeviceService>(client)};
};

} // namespace

TEST(AiService, SendsTheImageWithTheDeviceAndReturnsTheResult) {
    // The stored id is what the requests below must carry as device_id, so it has to be written
    // before the first call.
    LocalPrefs::instance().write("tessivane_device_id", "dev-42");
    QTemporaryDir dir;
    const QString photo = dir.filePath("p.jpg");
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length of 22 carries the write through the zero byte; a length found by
    // scanning for the terminator would stop at 21.
    file.write(QByteArray("\xff\xd8 not really a jpeg \x00\x01", 22));
    file.close();
    const QString encoded = await(AiService::fileToBase64(photo));
    EXPECT_EQ(QByteArray::fromBase64(encoded.toLatin1()).size(), 22);

    Cloud cloud;
    cloud.fake.setRecognition({{"title", "Red Shoe"}, {"brand", "Adidas"}});
    const Json result = await(cloud.ai.recognize(encoded, "en"));
    // Comparing the text also pins member order: title stays before brand, as it was set.
    EXPECT_EQ(result.dump(), R"({"title":"Red Shoe","brand":"Adidas"})");
    const auto sent = cloud.fake.requestsTo("POST", "/api/v1/ai/recognize").at(0).json();
    EXPECT_EQ(sent.dump(), FakeStore::Json({{"image_base64", encoded.toStdString()},
                                            {"device_id", "dev-42"},
                                            {"lang", "en"}})
                               .dump());
    // Without a language argument the second recorded request, index 1, carries "zh".
    EXPECT_EQ(await(cloud.ai.recognize(encoded)).dump(), result.dump());
    EXPECT_EQ(cloud.fake.requestsTo("POST", "/api/v1/ai/recognize").at(1).json()["lang"], "zh");

    EXPECT_EQ(await(cloud.ai.tryOn("R0FS", "TU9E")).dump(), R"({"task_id":"tryon-1"})");
    const auto tryOn = cloud.fake.requestsTo("POST", "/api/v1/ai/tryon").at(0).json();
    EXPECT_EQ(tryOn.dump(),
              FakeStore::Json(
                  {{"garment_image", "R0FS"}, {"model_image", "TU9E"}, {"device_id", "dev-42"}})
                  .dump());
}

// What the operator reads for each way a call can fail.
TEST(AiService, FailuresReachTheCallerInTheOperatorsWords) {
    const L10n l10n("en");
    struct Case {
        FakeStore::Fault fault;
        const char* shown;
    };
    // The two answers with status 200 still count as failures, one because its result is a string,
    // the other because its body is empty. The 401 is worded from the error code in its body,
    // while the HTML page offers none and is described by its status number.
    const Case cases[] = {
        {{.status = 200, .body = R"({"result": "busy"})"}, "The cloud's answer could not be read"},
        {{.status = 200, .body = ""}, "The cloud's answer could not be read"},
        {{.status = 401, .body = R"({"error": "invalid_token"})"}, "Cloud session invalid"},
        {{.status = 502, .body = "<html>bad gateway</html>", .contentType = "text/html"},
         "Request failed (HTTP 502)"},
    };
    for (const Case& c : cases) {
        // A new fake for each case keeps one fault from reaching the next.
        Cloud cloud;
        cloud.fake.fault("POST /api/v1/ai/recognize", c.fault);
        // Stays empty when nothing is thrown, so a call that wrongly succeeds fails the comparison
        // too.
        QString shown;
        try {
            await(cloud.ai.recognize("QUJD"));
        } catch (...) {
            shown = formatApiError(std::current_exception(), l10n);
        }
        EXPECT_EQ(shown, c.shown) << c.fault.body;
    }
    QString unreadable;
    try {
        await(AiService::fileToBase64("/nonexistent/photo.jpg"));
    } catch (...) {
        unreadable = formatApiError(std::current_exception(), l10n);
    }
    EXPECT_TRUE(unreadable.contains("/nonexistent/photo.jpg")) << unreadable.toStdString();
}

// Which members of an answer fill which field of the workstation's form.
TEST(AiService, RecognitionFillsOnlyWhatTheAnswerHolds) {
    struct Case {
        Json answer;
        // No value means that the answer offers nothing for the field, which differs from an empty
        // text.
        std::optional<QString> title, description, category, brand;
    };
    // A title wins over judgement and description over desc. Without a title, the first line of
    // judgement serves, so "Red shoe\nworn twice" gives "Red shoe". An empty judgement or category
    // counts as absent, yet an empty title is kept as "". A brand that is not a string, such as 5,
    // is ignored.
    const Case cases[] = {
        {{{"title", "Lamp"}, {"judgement", "Other"}, {"description", "D"}, {"desc", "d"}},
         "Lamp",
         "D",
         std::nullopt,
         std::nullopt},
        {{{"judgement", "Red shoe\nworn twice"}, {"desc", "A shoe"}},
         "Red shoe",
         "A shoe",
         std::nullopt,
         std::nullopt},
        {{{"judgement", ""}, {"short_description", "S"}, {"category", ""}, {"brand", "Sony"}},
         std::nullopt,
         "S",
         std::nullopt,
         "Sony"},
        {{{"title", ""}, {"category", "Others"}, {"brand", 5}},
         "",
         std::nullopt,
         "Others",
         std::nullopt},
        {Json::object(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const RecognizedProduct proposed = RecognizedProduct::forWorkstation(c.answer);
        EXPECT_EQ(proposed.title, c.title) << c.answer.dump();
        EXPECT_EQ(proposed.description, c.description) << c.answer.dump();
        EXPECT_EQ(proposed.category, c.category) << c.answer.dump();
        EXPECT_EQ(proposed.brand, c.brand) << c.answer.dump();
    }
}
