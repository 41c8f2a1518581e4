/*
 * Builds an in-memory stock list of `count` generated rows and a Report laid out over it with page
 * header, column header, one group per publisher, detail, group footer and page footer. The report
 * pulls rows through NeedData, which moves `current`; every band's BeforePrint and the group key
 * then read the row `current` points at. The detail band also records the publisher it printed in
 * `lastPublisher` for the group footer. The lambdas capture `this` and references to labels inside
 * the bands, so the object must stay where it was built for as long as the report runs.
 */
#pragma once
// A stock list as the print-outs make them: letterhead with logo, groups per publisher with
// totals, bar codes, and the usual page footer; `count` rows. For the report engine's tests and
// the screenshots.

#include "platform/report/format.h"
#include "platform/report/report.h"

#include <QVector>

namespace testreport
{

using namespace report;

// Publisher, code, title, quantity and price of one stock line; `rows` holds them in publisher
// order, so each group's rows come one after another.
struct SampleReport {
    struct Row {
        QString publisher, code, title;
        int quantity;
        double price;
    };
    QVector<Row> rows;
    // Null until the report asks for a row, and again once it asks past the last one.
    const Row *current = nullptr;
    // The publisher of the last detail printed, for the group footer's caption.
    QString lastPublisher;
    Report report;

    explicit SampleReport(int count)
    {
        const char *publishers[] = {"Mondadori Education", "Pearson Italia", "Zanichelli"};
        const char *titles[] = {"Matematica.verde", "Grammatica italiana", "Storia e geografia",
                                "Scienze naturali", "English plus",        "Antologia del Novecento"};
        // With count 0 no rows are made and no division by count happens.
        for (int i = 0; i < count; ++i)
            rows.append({QString::fromLatin1(publishers[i * 3 / count]),
                         QStringLiteral("97888%1").arg(1000000 + i * 7919, 7, 10, QChar(u'0')),
                         QStringLiteral("%1 vol. %2").arg(QLatin1String(titles[i % 6])).arg(i % 3 + 1),
                         i % 4 + 1, 9.9 + (i * 37 % 200) / 10.0});
        Report &r = report;
        r.Title = QStringLiteral("Stampa inventario");
        // Sets `current` for the row asked for and answers false past the end, which is how the
        // report learns there are no more rows.
        r.NeedData = [this](int row) {
            current = row < rows.size() ? &rows[row] : nullptr;
            return current != nullptr;
        };

        Band &header = r.PageHeader();
        header.Height = 96;
        Picture &logo = header.AddPicture(0, 0, 120, 60);
        logo.Stretch = true;
        logo.LoadFromFile(QStringLiteral(ZUP_FIXTURES_DIR "/report/logo.jpg"));
        Label &company =
            header.AddLabel(135, 0, 400, 20, QStringLiteral("Libreria Scolastica Esempio S.r.l."));
        company.Font.setPointSize(13);
        company.Font.setBold(true);
        header.AddLabel(135, 22, 400, 16, QStringLiteral("Via Roma, 1 - 00100 Roma (RM)"));
        header.AddLabel(135, 38, 400, 16, QStringLiteral("Tel. 06 1234567 - P.IVA 01234567890"));
        // Spans the page's whole width so that centring puts the title in the middle of the page.
        Label &title = header.AddLabel(0, 70, r.PageWidth(), 22, QStringLiteral("STAMPA INVENTARIO"));
        title.Font.setPointSize(12);
        title.Font.setBold(true);
        title.Alignment = Qt::AlignHCenter;

        Band &columns = r.ColumnHeader();
        columns.Height = 20;
        columns.Frame.SetAll(true);
        const struct {
            double left, width;
            const char *caption;
            Qt::Alignment alignment;
        } headings[] = {{4, 140, "Codice", Qt::AlignLeft},
                        {150, 330, "Titolo e volume", Qt::AlignLeft},
                        {480, 60, "Q.tà", Qt::AlignRight},
                        {545, 80, "Prezzo", Qt::AlignRight},
                        {630, 85, "Totale", Qt::AlignRight}};
        for (const auto &h : headings) {
            Label &label = columns.AddLabel(h.left, 2, h.width, 16, QString::fromUtf8(h.caption));
            label.Font.setBold(true);
            label.Alignment = h.alignment;
        }

        // The key is read from the row just fetched, so a change of publisher between consecutive
        // rows starts a new group.
        Group &group = r.AddGroup([this] { return current->publisher; });
        Label &publisher = group.Header().AddLabel(4, 4, 400, 18);
        publisher.Font.setBold(true);
        group.Header().Height = 24;
        // The caption is filled at print time because the label is shared by every group.
        group.Header().BeforePrint = [this, &publisher](Band &, bool &) {
            publisher.Caption = QStringLiteral("Casa Editrice : ") + current->publisher;
        };

        Band &detail = r.Detail();
        detail.Height = 44;
        Barcode &barcode = detail.AddBarcode(barcode::Symbology::Ean13, 4, 3, 120, 38);
        Label &title2 = detail.AddLabel(150, 12, 330, 18);
        Label &quantity = detail.AddLabel(480, 12, 60, 18);
        quantity.Alignment = Qt::AlignRight;
        Label &price = detail.AddLabel(545, 12, 80, 18);
        price.Alignment = Qt::AlignRight;
        Label &total = detail.AddLabel(630, 12, 85, 18);
        total.Alignment = Qt::AlignRight;
        detail.AddShape(ShapeKind::HorizontalLine, 0, 42, r.PageWidth(), 2).PenColor = Qt::lightGray;
        // Fills the detail's labels from `current` at each print.
        detail.BeforePrint = [=, this, &barcode, &title2, &quantity, &price, &total](Band &, bool &) {
            barcode.Text = current->code;
            title2.Caption = current->title;
            quantity.Caption = QString::number(current->quantity);
            price.Caption = formatNumber(current->price, QStringLiteral("#,##0.00"));
            total.Caption = formatNumber(current->quantity * current->price, QStringLiteral("#,##0.00"));
            // Kept here because the group footer may print once `current` has moved on to the next
            // publisher's first row.
            lastPublisher = current->publisher;
        };

        Band &footer = group.Footer();
        footer.Height = 26;
        Label &caption = footer.AddLabel(300, 4, 240, 18);
        caption.Alignment = Qt::AlignRight;
        // Adds quantity times price for each row, giving the group's value total.
        Expression &sum = footer.AddExpression(
            630, 4, 85, 18, [this] { return current->quantity * current->price; },
            QStringLiteral("#,##0.00"));
        sum.Alignment = Qt::AlignRight;
        // Cleared after the footer prints, so the next publisher's total starts from zero.
        sum.ResetAfterPrint = true;
        sum.Font.setBold(true);
        footer.AddShape(ShapeKind::HorizontalLine, 540, 1, 175, 2);
        // Uses `lastPublisher`, not `current`, for the reason given at the detail band.
        footer.BeforePrint = [this, &caption](Band &, bool &) {
            caption.Caption = QStringLiteral("Totale ") + lastPublisher + QStringLiteral(" :");
        };

        Band &page = r.PageFooter();
        page.Height = 22;
        page.Frame.Top = true;
        page.AddLabel(0, 4, 250, 16, QStringLiteral("Nome stampa : U_STAMPA_INVENTARIO"));
        page.AddLabel(260, 4, 200, 16, QStringLiteral("Data di stampa : 13/12/2024"));
        // Page number and page count, right-aligned against the page's right edge.
        page.AddSysData(SysDataKind::PageOfPages, 515, 4, 200, 16).Alignment = Qt::AlignRight;
    }
};

} // namespace testreport

using testreport::SampleReport;
