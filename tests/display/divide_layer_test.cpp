/*
 * Follows an image through a layer that keeps a back buffer for drawing apart from the contents it
 * shows. Setting, drawing into or cleaning the buffer leaves the contents alone; transfer is the
 * step that brings them up to date, emptying them when there is no buffer. The last test checks
 * that a render request leaves both untouched.
 */
#include "display/divide_layer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "display/qm_pdf_document_wrapper.h"
#include "support/pdf_builder.h"

namespace {

// The fill is needed because a newly made QImage has uninitialised pixels.
QImage filled(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(colour);
    return image;
}

TEST(DivideLayerTest, TransferShowsTheBackBufferAsItIsNow) {
    DivideLayer layer;
    EXPECT_EQ(layer.backBuffer(), nullptr);
    layer.setBackBuffer(filled({8, 4}, Qt::red));
    ASSERT_NE(layer.backBuffer(), nullptr);
    EXPECT_EQ(layer.backBuffer()->format(), DivideLayer::kBackBufferFormat);
    EXPECT_TRUE(layer.contents.isNull());

    layer.transfer();
    ASSERT_EQ(layer.contents.size(), QSize(8, 4));
    EXPECT_EQ(layer.contents.pixelColor(7, 3), QColor(Qt::red));

    // Drawing into the buffer afterwards changes the shown image only at the next transfer.
    {
        // The inner scope ends the painter before transfer reads the image it paints on.
        QPainter painter(layer.backBuffer());
        painter.fillRect(0, 0, 4, 4, Qt::blue);
    }
    EXPECT_EQ(layer.contents.pixelColor(0, 0), QColor(Qt::red));
    layer.transfer();
    EXPECT_EQ(layer.contents.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(layer.contents.pixelColor(7, 0), QColor(Qt::red));
}

TEST(DivideLayerTest, CleanReleasesTheBackBufferAndATransferThenEmptiesTheLayer) {
    DivideLayer layer;
    layer.setBackBuffer(filled({2, 2}, Qt::green));
    layer.transfer();
    layer.clean();
    EXPECT_EQ(layer.backBuffer(), nullptr);
    // The image already shown stays until the next transfer.
    EXPECT_EQ(layer.contents.pixelColor(1, 1), QColor(Qt::green));
    // Cleaning again with no buffer left must be harmless.
    layer.clean();
    EXPECT_EQ(layer.backBuffer(), nullptr);
    layer.transfer();
    EXPECT_TRUE(layer.contents.isNull());
    // A null image is no buffer.
    layer.setBackBuffer(QImage());
    EXPECT_EQ(layer.backBuffer(), nullptr);
}

TEST(DivideLayerTest, TheRenderRequestStartsNothingAndAnswersNone) {
    auto wrapper = std::make_shared<QMPDFDocumentWrapper>(
        qm::test::memoryProvider(qm::test::buildBlankPdf(2)));
    // Suspended before the request, so that an operation it queued would not have run and gone
    // before the list is checked.
    wrapper->setQueueSuspended(true);
    DivideLayer layer;
    layer.setBackBuffer(filled({4, 4}, Qt::yellow));
    int calls = 0;
    const auto handle =
        layer.requestRenderWithRenderer(wrapper, 0, {0, 0, 200, 100}, {40, 20}, nullptr,
                                        {0, 0, 200, 100}, [&calls](const QImage&) { ++calls; });
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(wrapper->operations().empty());
    // The callback count is read after the queue has been resumed and stopped, so it also covers
    // an answer arriving later than the request itself.
    wrapper->setQueueSuspended(false);
    wrapper->stopAllOperations();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(layer.contents.isNull());
    EXPECT_EQ(layer.backBuffer()->pixelColor(0, 0), QColor(Qt::yellow));
}

}  // namespace
