#pragma once
// A family of settings written in one save: while a ProfileBatch of a store
// lives, the store's INI writes are kept and reach the file in one save when
// the outermost batch ends (reads meanwhile see the file as it was). A save
// that fails is reported as any failed write of the store is. In registry
// mode every write is still saved as it comes.
class ProfileStore;

class ProfileBatch {
public:
    explicit ProfileBatch(ProfileStore& store);
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

private:
    ProfileStore& m_store;
};
