// What the thumbnail strip asks of its data source: the number of cells, the images of cells in
// view, the turn of a page, and the priorities of queued images around each batch of requests.
#pragma once

#include <memory>
#include <vector>

#include "display/pdf_drawing_operation.h"
#include "platform/geometry.h"

class ThumbnailItemView;
class ThumbnailsView;

class ThumbnailsViewDataSource {
  public:
    virtual ~ThumbnailsViewDataSource() = default;

    virtual long long numberOfItemsWithThumbnailView(ThumbnailsView& view) = 0;
    // Before a batch: no queued image starts until the batch ends.
    virtual void beginEditingOfThumbnailView(ThumbnailsView& view) = 0;
    // Asks for the image of cell `index`; `owner` is the cell, which the queue holds weakly.
    virtual void requestImageOfItemsAtIndex(long long index, ThumbnailsView& view,
                                            std::weak_ptr<const void> owner,
                                            PDFDrawingCompletionHandler completion) = 0;
    // The turn for the page's own rotation. Main thread.
    virtual qm::AffineTransform transformForItemAtIndex(long long index) = 0;
    // Queued images of `items` move up, every other queued image down.
    virtual void gainPriorityOfItems(const std::vector<std::shared_ptr<ThumbnailItemView>>& items,
                                     ThumbnailsView& view) = 0;
    virtual void endEditingOfThumbnailView(ThumbnailsView& view) = 0;
};
