// What the thumbnail strip tells its delegate: the user chose a cell.
#pragma once

class ThumbnailsView;

class ThumbnailsViewDelegate {
  public:
    virtual ~ThumbnailsViewDelegate() = default;

    virtual void thumbnailViewDidSelectItemAtIndex(ThumbnailsView& /*view*/, long long /*index*/) {}
    virtual void thumbnailViewDidDeslectItem(ThumbnailsView& /*view*/) {}
};
