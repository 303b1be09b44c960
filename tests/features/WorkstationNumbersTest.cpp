// Numbers typed the natural way on the workstation, and codes a scanner types while another
// field has the keyboard.
#include "data/ProductFields.h"
#include "features/WorkstationFixture.h"
#include "services/CatalogExport.h"

#include <QPlainTextEdit>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class Numbers : public Workstation {
protected:
    QLineEdit* line(const char* name) { return screen->form()->findChild<QLineEdit*>(name); }

    // A click into the field where the operator's pointer lands, without selecting anything.
    void clickInto(QLineEdit* field) {
        field->deselect();
        QTest::mouseClick(field, Qt::LeftButton, {},
                          QPoint(field->width() - 4, field->height() / 2));
        QCoreApplication::processEvents();
    }

    // Types `text` by hand: 80 ms between keys, as quick as a person types.
    void typeByHand(const QString& text) { QTest::keyClicks(window->focusWidget(), text, {}, 80); }

    // Submits without a store, confirming both questions.
    void submitLocally() {
        auto publishing = ws().publish();
        answer(true);
        await(std::move(publishing));
    }
};

} // namespace

TEST_F(Numbers, TheSecondProductsPriceIsWhatTheOperatorTypedAfterAClick) {
    open();
    fillProduct("SKU-1", "First lamp");
    submitLocally();
    ASSERT_EQ(rows().size(), 1);
    // Clear Form kept the price; a click into it selects it whole, so typing replaces it.
    ASSERT_EQ(line("priceField")->text(), "12.50");
    fillProduct("SKU-2", "Second lamp");
    clickInto(line("priceField"));
    EXPECT_TRUE(line("priceField")->hasSelectedText());
    QTest::keyClicks(line("priceField"), "19.00");
    EXPECT_EQ(ws().text(FormField::price), "19.00");
    submitLocally();
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].sku, "SKU-2");
    EXPECT_EQ(stored[0].price, 19.0);

    // A decimal comma reads as the operator meant; letters never get in.
    fillProduct("SKU-3", "Third lamp");
    clickInto(line("priceField"));
    QTest::keyClicks(line("priceField"), "12,5");
    EXPECT_EQ(line("priceField")->text(), "12,5");
    QTest::keyClicks(line("priceField"), "abc");
    QTest::keyClicks(line("stockField"), "x");
    EXPECT_EQ(line("priceField")->text(), "12,5");
    EXPECT_EQ(ws().text(FormField::price), "12,5");
    submitLocally();
    EXPECT_EQ(rows()[0].price, 12.5);
}

TEST_F(Numbers, APriceThatDoesNotReadRefusesTheSubmitNamingTheField) {
    open();
    fillProduct("SKU-1", "Lamp");
    const std::vector<std::pair<QString, QString>> refused{
        {"0", "Sale Price must be a number above 0, for example 19.00"},
        {"24.5019.00", "Sale Price must be a number above 0, for example 19.00"},
        {"abc", "Sale Price must be a number above 0, for example 19.00"},
        {"", "Please complete required fields: product name (at least 3 characters), sale "
             "price, MSRP, and category."}};
    for (const auto& [typed, message] : refused) {
        // Set as the program would (a loaded or proposed value), past the field's own check.
        ws().edit(FormField::price, typed);
        auto publishing = ws().publish();
        EXPECT_EQ(answer(true), message) << typed.toStdString();
        await(std::move(publishing));
    }
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Numbers, AScanGoesToTheScanFieldItsShapeNamesWhateverHasTheKeyboard) {
    open();
    fillProduct("SKU-1", "Lamp");
    QLineEdit* price = line("priceField");
    clickInto(price);
    price->setCursorPosition(2);
    scan("MV-100");
    EXPECT_EQ(price->text(), "12.50");
    EXPECT_EQ(ws().text(FormField::price), "12.50");
    EXPECT_EQ(ws().text(FormField::sku), "MV-100");
    EXPECT_TRUE(price->hasFocus());

    QLineEdit* title = line("titleField");
    title->setFocus();
    title->setCursorPosition(2);
    scan("0514-A007-0003");
    EXPECT_EQ(title->text(), "Lamp");
    EXPECT_EQ(ws().text(FormField::title), "Lamp");
    EXPECT_EQ(title->cursorPosition(), 2);
    EXPECT_EQ(ws().text(FormField::location), "0514-A007-0003");
    EXPECT_EQ(ws().text(FormField::sku), "MV-100");

    // From the SKU field a location code goes to Location, not into the SKU.
    line("skuField")->setFocus();
    scan("B012");
    EXPECT_EQ(ws().text(FormField::sku), "MV-100");
    EXPECT_EQ(ws().text(FormField::location), "B012");

    // Typed by hand, Return still moves between the scan fields.
    line("locationField")->setFocus();
    line("locationField")->selectAll();
    typeByHand("C3");
    QTest::keyClick(line("locationField"), Qt::Key_Return);
    EXPECT_EQ(ws().text(FormField::location), "C3");
    EXPECT_TRUE(QTest::qWaitFor([&] { return line("skuField")->hasFocus(); }));
}

TEST_F(Numbers, EveryFieldOfTheTableSurvivesFormRecordFormAndTheExport) {
    open();
    ws().onPhoto(photo);
    // A distinct value per field, typed into the form's own inputs.
    QMap<FormField, QString> values;
    int n = 0;
    for (const ProductField& row : productFields()) {
        ++n;
        const QString value = row.kind == FieldKind::decimal ? QString("%1.25").arg(n)
                              : row.kind == FieldKind::whole
                                  ? QString::number(n)
                                  : QString("%1 %2").arg(row.name).arg(n);
        values.insert(row.field, value);
        const QString name = QString::fromLatin1(row.name);
        if (auto* field = screen->form()->findChild<QLineEdit*>(name + "Field")) {
            type(field, value);
        } else if (auto* text = screen->form()->findChild<QPlainTextEdit*>(name + "Field")) {
            text->setPlainText(value);
        } else {
            ws().edit(row.field, value); // a choice: the list shows a value it lacks
        }
    }
    ws().applyScaleWeight(1);
    submitLocally();
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1);
    const LocalProduct& p = stored[0];
    const auto media = await(database.db().listMedia(p.id));

    // Back on the form as loaded.
    ws().clearForm();
    await(ws().loadProduct(p.id));
    ASSERT_EQ(ws().text(FormField::title), values[FormField::title]);
    const CatalogArchivePlan plan = CatalogArchivePlan::make({p}, {{p.id, media}});
    const QStringList csv = QString::fromUtf8(plan.csv).split('\n');
    const QStringList header = csv[0].mid(1).split(',');
    for (const ProductField& row : productFields()) {
        SCOPED_TRACE(row.name);
        const QString expected = values[row.field];
        const double number = expected.toDouble();
        EXPECT_EQ(row.kind == FieldKind::decimal ? QString::number(ws().text(row.field).toDouble())
                                                 : ws().text(row.field),
                  row.kind == FieldKind::decimal ? QString::number(number) : expected);
        if (auto* field = screen->form()->findChild<QLineEdit*>(QString(row.name) + "Field")) {
            EXPECT_EQ(field->text(), ws().text(row.field));
        }
        const qsizetype column = header.indexOf(QString::fromLatin1(row.csvColumn));
        ASSERT_GE(column, 0);
        QString cell = csv[1].split(',').value(column);
        cell.remove('"');
        EXPECT_EQ(row.kind == FieldKind::decimal ? QString::number(cell.toDouble()) : cell,
                  row.kind == FieldKind::decimal ? QString::number(number) : expected);
    }
}
