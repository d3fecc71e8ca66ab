// Files as the tool uses them: an input (a file or standard input) read in large pieces,
// and an output that is written to a temporary file in the output's directory and renamed
// over the output's name only when the run succeeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ruxrs {

class Input {
public:
    explicit Input(const std::string& path);  // "-" is standard input
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    const std::string& name() const { return name_; }  // as messages show it
    bool isRegularFile() const { return regular_; }
    uint64_t size() const { return size_; }  // regular files only
    int fd() const { return fd_; }

    // Reads up to count bytes, fewer only at the end of the input.
    size_t readFull(uint8_t* dst, size_t count);
    // Reads count bytes at offset (regular files); returns the bytes read.
    size_t readAt(uint8_t* dst, size_t count, uint64_t offset);

private:
    size_t transfer(uint8_t* dst, size_t count, const uint64_t* offset);
    int fd_ = -1;
    bool owned_ = false;
    bool regular_ = false;
    uint64_t size_ = 0;
    std::string name_;
};

// A read-ahead window over an Input: fill() makes at least want bytes visible (fewer only
// at the end), consume() drops bytes from the front.
class InputWindow {
public:
    InputWindow(Input& in, size_t capacity);
    size_t fill(size_t want);
    const uint8_t* data() const { return buf_.data() + begin_; }
    size_t available() const { return end_ - begin_; }
    void consume(size_t count) { begin_ += count; consumed_ += count; }
    uint64_t consumed() const { return consumed_; }  // bytes consumed since the start
    bool atEnd() const { return eof_ && available() == 0; }

private:
    Input& in_;
    std::vector<uint8_t> buf_;
    size_t begin_ = 0, end_ = 0;
    uint64_t consumed_ = 0;
    bool eof_ = false;
};

class Output {
public:
    // "-" is standard output. Refuses an output that is the input file itself.
    Output(const std::string& path, const Input* input);
    ~Output();  // removes the temporary file unless commit() ran
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    const std::string& name() const { return name_; }
    // Whether bytes already written can be rewritten (not so for pipes and devices).
    bool isStdout() const { return stdout_ || special_; }
    void write(const uint8_t* src, size_t count);
    // Overwrites bytes already written (temporary files only).
    void writeAt(const uint8_t* src, size_t count, uint64_t offset);
    // Flushes to disk and gives the file its name.
    void commit();

private:
    void transfer(const uint8_t* src, size_t count, const uint64_t* offset);
    int fd_ = -1;
    bool stdout_ = false;
    bool special_ = false;  // an existing device or pipe, written directly
    bool committed_ = false;
    std::string path_, temp_, name_;
};

// Whether standard error is a terminal.
bool stderrIsTerminal();

}  // namespace ruxrs
